#pragma once
// The files a run writes: one row each in kOutputKinds (run_outputs.cpp), naming the
// option that gives its path, when it is written and its writer. Everything the
// program does with them is done here, row by row, so that a new kind of output is a
// row and a writer:
//  - before the run, no two files the run uses may be one, and each must be writable
//    the way it will really be written (files/same_file.h, files/output_file.h);
//  - once the host is up, the streams are opened and given to the session;
//  - at the end, however the run ended, the streams get their end, and the files
//    written from the last picture are written at an orderly end, or said lost.
//
// This sits beside brombel_main rather than in hosts/core: its writers are the GIF
// and the PNG of hosts/captures, which the core does not link.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/core/config/options.h"
#include "hosts/core/files/output_file.h"
#include "hosts/core/run/session.h"
#include "platform/machine.h"

namespace host {

// When a kind of output is written.
enum class Written {
  kAsStream,      // during the run, as frames or pictures pass; ended however the run ends
  kAtOrderlyEnd,  // from the last picture, at an orderly end only (run.h, ended_in_order)
};

// One kind of output, behind its row.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // Before the run: whether the file can be written, kept ready for the run (a FIFO
  // stays open from here on, see OutputFile).
  bool check(const std::string& path, std::string* error);
  // A stream begins its file and joins the session here, after the host is up and
  // before the run; the others have nothing to open.
  virtual bool open(int64_t start_time_s, Session& session, std::string* error);
  // At the run's end: a stream says whether everything reached the file; the others
  // write it from the machine's last picture. Returns 0, or why the file did not get
  // everything (an errno: EPIPE is a reader gone), with *error.
  virtual int finish(const pc::Machine& machine, std::string* error) = 0;

 protected:
  OutputFile file_;  // checked before the run; a stream's writer takes it at open
  std::string path_;
};

class RunOutputs {
 public:
  // The outputs `options` asks for.
  explicit RunOutputs(const Options& options);
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;
  ~RunOutputs();

  // False, with *error naming both options, when two of the run's files are one: two
  // outputs, or an output and the demo it plays (`play_path`).
  bool check_distinct(const std::optional<std::string>& play_path, std::string* error) const;
  // False, with *error, when an output cannot be written where its option says; each
  // is kept ready for the run.
  bool check_writable(std::string* error);
  // Opens the streams, in the table's order, and gives them to `session`.
  bool open(Session& session, int64_t start_time_s, std::string* error);
  // What every end of a run does with its files (`end` as run_game returns it, after
  // Session::finish): each failure and each file lost is said on stderr, streams first.
  // Returns the exit status the run makes.
  int finish(std::optional<pc::EndReason> end, const pc::Machine& machine);

 private:
  struct Output;
  std::vector<Output> outputs_;
};

}  // namespace host
