#include "hosts/run_outputs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "hosts/captures/gif_writer.h"
#include "hosts/captures/picture.h"
#include "hosts/core/demo/demo_recorder.h"
#include "hosts/core/files/dump_file.h"
#include "hosts/core/files/output_file.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/files/same_file.h"
#include "hosts/core/run/run.h"

namespace host {
namespace {

// What a failure to write one kind does to the exit status.
enum class Failure {
  kFailsTheRun,    // 1, whatever the run's own status was
  kFailsAGoodRun,  // 1 where the run would have exited 0; a break keeps its own
};

// --record: the input as it is played, every frame reaching the file as it ends.
class RecordWriter final : public OutputWriter {
 public:
  bool open(int64_t start_time_s, Session& session, std::string* error) override {
    if (!recorder_.open(std::move(file_), start_time_s, error)) return false;
    session.record_to(&recorder_);
    return true;
  }
  // The session closed the file; a write that failed stopped it at a whole frame.
  int finish(const pc::Machine&, std::string* error) override {
    if (recorder_.error_number() == 0) return 0;
    *error = cannot_write(path_, std::strerror(recorder_.error_number())) +
             "; the recording ends at the last whole frame";
    return recorder_.error_number();
  }

 private:
  DemoRecorder recorder_;
};

// --gif: what the display showed, picture by picture.
class GifStreamWriter final : public OutputWriter {
 public:
  explicit GifStreamWriter(const Options& options)
      : gif_(gif_shape(options.gif_scale, options.square_pixels)) {}
  bool open(int64_t, Session& session, std::string* error) override {
    if (!gif_.open(std::move(file_), error)) return false;
    session.add_sink(&gif_);
    return true;
  }
  // However the run ended, the GIF gets its last picture and its end.
  int finish(const pc::Machine&, std::string* error) override {
    return !gif_.is_open() || gif_.close(error) ? 0 : gif_.error_number();
  }

 private:
  GifWriter gif_;
};

// A file made from the last picture, by a function of the machine and the file.
template <bool (*write)(const pc::Machine&, OutputFile&, std::string*)>
class PictureFileWriter final : public OutputWriter {
 public:
  int finish(const pc::Machine& machine, std::string* error) override {
    return write(machine, file_, error) ? 0 : file_.error_number();
  }
};

template <typename Writer>
std::unique_ptr<OutputWriter> make(const Options& options) {
  if constexpr (std::is_constructible_v<Writer, const Options&>) {
    return std::make_unique<Writer>(options);
  } else {
    return std::make_unique<Writer>();
  }
}

struct OutputKind {
  const char* option;
  std::optional<std::string> Options::*path;
  Written written;
  const char* noun;  // how a run cut short names what it did not write
  Failure failure;
  std::unique_ptr<OutputWriter> (*make_writer)(const Options&);
};

// In the order the checks name them; at the end the streams go first.
const OutputKind kOutputKinds[] = {
    {"--record", &Options::record_path, Written::kAsStream, "recording", Failure::kFailsTheRun,
     make<RecordWriter>},
    {"--dump", &Options::dump_path, Written::kAtOrderlyEnd, "dump", Failure::kFailsTheRun,
     make<PictureFileWriter<write_dump>>},
    {"--screenshot", &Options::screenshot_path, Written::kAtOrderlyEnd, "screenshot",
     Failure::kFailsTheRun, make<PictureFileWriter<write_screenshot_png>>},
    {"--gif", &Options::gif_path, Written::kAsStream, "GIF", Failure::kFailsAGoodRun,
     make<GifStreamWriter>},
};

void say(const std::string& message) { std::fprintf(stderr, "brombel: %s\n", message.c_str()); }

}  // namespace

struct RunOutputs::Output {
  const OutputKind* kind;
  std::string path;
  std::unique_ptr<OutputWriter> writer;
};

bool OutputWriter::check(const std::string& path, std::string* error) {
  path_ = path;
  return file_.check(path, error);
}

bool OutputWriter::open(int64_t, Session&, std::string*) { return true; }

RunOutputs::RunOutputs(const Options& options) {
  for (const OutputKind& kind : kOutputKinds) {
    const std::optional<std::string>& path = options.*kind.path;
    if (path.has_value()) outputs_.push_back(Output{&kind, *path, kind.make_writer(options)});
  }
}

RunOutputs::~RunOutputs() = default;

bool RunOutputs::check_distinct(const std::optional<std::string>& play_path,
                                std::string* error) const {
  std::vector<NamedPath> files;
  if (play_path.has_value()) files.push_back({"--play", *play_path});
  for (const Output& output : outputs_) files.push_back({output.kind->option, output.path});
  return host::check_distinct(files, error);
}

bool RunOutputs::check_writable(std::string* error) {
  for (Output& output : outputs_) {
    if (!output.writer->check(output.path, error)) return false;
  }
  return true;
}

bool RunOutputs::open(Session& session, int64_t start_time_s, std::string* error) {
  for (Output& output : outputs_) {
    if (output.kind->written != Written::kAsStream) continue;
    if (!output.writer->open(start_time_s, session, error)) return false;
  }
  return true;
}

int RunOutputs::finish(std::optional<pc::EndReason> end, const pc::Machine& machine) {
  const bool in_order = ended_in_order(end);
  bool picture_asked = false;
  for (const Output& output : outputs_) {
    if (output.kind->written == Written::kAtOrderlyEnd) picture_asked = true;
  }
  int status = exit_status_for(end, picture_asked && !in_order);
  bool reader_gone = false;
  auto finish_one = [&](Output& output) {
    std::string error;
    const int failed = output.writer->finish(machine, &error);
    if (failed == 0) return;
    say(error);
    reader_gone = reader_gone || failed == EPIPE;
    if (output.kind->failure == Failure::kFailsTheRun || status == 0) status = 1;
  };
  for (Output& output : outputs_) {
    if (output.kind->written == Written::kAsStream) finish_one(output);
  }
  // At an orderly end the last picture is kept, after Esc the last one of mode 13h; a
  // run cut short keeps none, and says so.
  for (Output& output : outputs_) {
    if (output.kind->written != Written::kAtOrderlyEnd) continue;
    if (in_order) {
      finish_one(output);
    } else {
      say(std::string("no ") + output.kind->noun + " written to " + quote(output.path, kWhole) +
          ": the run was cut short by " + cut_short_by(*end));
    }
  }
  // Whoever read a FIFO output has gone: SIGPIPE's status, as for standard output.
  return reader_gone ? 128 + SIGPIPE : status;
}

}  // namespace host
