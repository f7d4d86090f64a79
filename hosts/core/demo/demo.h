#pragma once
// Demo files: the readings of a played run, one line a frame, so that any run can be
// played again exactly. Version 1, text:
//   brombel-demo 1
//   time SECONDS
//   KEY DX DY BUTTONS      (one line per frame; four decimal integers, single spaces)
// KEY 0..255 (0 for none), DX and DY -32768..32767, BUTTONS 0..65535.
// Lines beginning with '#' are comments, allowed anywhere after the first line (the
// first line is always the header, so a file can be told by its first bytes). Every
// line ends in "\n", or "\r\n"; the last one may lack it. Numbers are written without
// '+' and separated by exactly one space; anything else (tabs, blank lines, spaces at
// either end) is refused.
//
// A demo is played as it is read, a frame at a time, so that a run takes the same
// memory whatever the demo's length: a day of play is a hundred megabytes of text, and
// the page has little room.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/demo/demo_format.h"
#include "platform/run_context.h"

namespace host {

// How much a reader takes before it calls the input no demo: the whole file
// (kMaxDemoFileBytes) and any one line. A comment a person writes fits in a line many
// times over; a frame's line is at most 25 bytes.
struct DemoLimits {
  size_t line_bytes = 4096;
  uint64_t file_bytes = kMaxDemoFileBytes;
};

// Where a stream's bytes come from when they are not all in memory: a file
// (demo_file.cpp, for the programs that have files).
class DemoInput {
 public:
  virtual ~DemoInput() = default;
  // Up to `size` bytes into `into`: how many, 0 at the end, -1 on a fault.
  virtual long read(char* into, size_t size) = 0;
  // Whether the input can be read again from where it began (a file, not a pipe).
  virtual bool can_rewind() = 0;
  // Back to where it began; false when it cannot be.
  virtual bool rewind() = 0;
  // Why the last read or rewind failed: "cannot read 'NAME': REASON".
  virtual std::string failure(const std::string& name) = 0;
};

// A demo read a frame at a time, from a file or from bytes in memory. Every fault is
// "NAME:LINE: what is wrong", one line.
//
// check() reads the whole demo once and comes back to its first frame, so that a bad
// line anywhere is refused before the run begins, in the memory of one line: input
// that is no demo (a device, an endless pipe, a huge file) is refused at its first bad
// line or at a limit, without reading on. Input that cannot be read twice (a pipe, a
// FIFO, a terminal) is kept in memory as it is checked, within the same limits; a demo
// that does not fit in the memory the program may have (ulimit -v) is refused at the
// line that asked for more. A file is read again as it plays, and each 64 KiB of it
// is held against what the check read there (by a hash of each, 16 KiB for the longest
// demo) before any line of it plays: a file changed under the run, cut short or
// rewritten, stops the run before the first frame that was not checked.
class DemoStream {
 public:
  // Over `bytes`, which outlive the stream: a demo the page was handed, say.
  DemoStream(std::string_view bytes, std::string name, DemoLimits limits = {});
  // Over an input, read a window at a time.
  DemoStream(std::unique_ptr<DemoInput> input, std::string name, DemoLimits limits = {});
  // Over an open file, from where it stands now; `fd` is left open and outlives the
  // stream (demo_file.cpp).
  DemoStream(int fd, std::string name, DemoLimits limits = {});
  DemoStream(const DemoStream&) = delete;
  DemoStream& operator=(const DemoStream&) = delete;
  ~DemoStream();

  // False, with the fault in *error, when the input is no demo. Called once, first.
  bool check(std::string* error);
  // The demo's `time` line.
  int64_t time_s() const { return time_s_; }
  // Frames in the demo, as check() counted them.
  uint64_t frame_count() const { return frame_count_; }

  // The next frame, or nothing at the demo's end. A file that changed after check()
  // breaks off early: error() then says where, and the frames before it stand.
  std::optional<pc::FrameReadings> next_frame();
  const std::string& error() const { return error_; }
  // Back to the first frame, to play the demo again; false, with error() saying why,
  // when a file cannot be read from its start again.
  bool restart();

 private:
  enum class Read { kLine, kEnd, kFault };
  Read next_line(std::string_view* line);
  bool refill();
  bool refill_block(char* into);
  void take(char* bytes, uint64_t count);
  bool fail(const std::string& what);
  bool fail_in_next_line(const std::string& what);
  std::optional<pc::FrameReadings> read_frame();

  std::string name_;
  DemoLimits limits_;
  std::unique_ptr<DemoInput> input_;  // none once the bytes are all in memory
  std::string_view memory_;           // the bytes read from, whole, when they are in memory
  std::unique_ptr<char[]> buffer_;    // the input's bytes, a window at a time
  size_t buffer_bytes_ = 0;
  std::string kept_;  // input that cannot be read twice, as checked
  bool keeping_ = false;
  bool by_blocks_ = false;            // a file: read a block at a time, each played as checked
  std::vector<size_t> block_hashes_;  // of each block the check read
  uint64_t checked_bytes_ = 0;        // bytes the check took
  const char* begin_ = nullptr;       // the unread part of what was read
  const char* end_ = nullptr;
  uint64_t taken_ = 0;  // bytes of input read so far
  bool at_input_end_ = false;
  bool input_failed_ = false;  // a read failed: error() is the input's own
  bool past_limit_ = false;    // the input goes on past limits_.file_bytes
  int64_t line_number_ = 0;
  enum class Expect { kHeader, kTime, kFrames } expect_ = Expect::kHeader;
  int64_t time_s_ = 0;
  bool checked_ = false;
  uint64_t frame_count_ = 0;
  uint64_t frames_read_ = 0;
  std::string error_;
};

// "-" names standard input wherever a demo is read (--play -, --replay-link -).
inline constexpr std::string_view kStandardInputPath = "-";

// What messages call the input at `path`: "standard input" for "-", else the path.
std::string demo_input_name(const std::string& path);

// The input at `path` (standard input for "-", left open), opened to be read as a
// demo; null, with *error, when it cannot be opened or is a folder (demo_file.cpp).
std::unique_ptr<DemoInput> open_demo_input(const std::string& path, std::string* error);

// Opens the demo at `path` and checks it; nothing, with *error, when it cannot be read
// or is no demo (demo_file.cpp).
std::unique_ptr<DemoStream> open_demo(const std::string& path, std::string* error);

// A whole demo held in memory: for what looks at a demo's frames all at once (a test).
struct Demo {
  int64_t time_s = 0;
  std::vector<pc::FrameReadings> frames;
};
std::optional<Demo> parse_demo(std::string_view text, std::string_view name, std::string* error,
                               DemoLimits limits = {});

}  // namespace host
