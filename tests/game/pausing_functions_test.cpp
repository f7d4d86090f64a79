// On the page the game's waits hand the browser back (asyncify), and only the
// functions hosts/web/pausing_functions.txt names are made able to pause: a wait
// reached through any other function would stop the page. Here the game runs on a
// host that takes the stack wherever the page's host waits or parks (key_wait,
// delay_ms, idle_until_us, end_run), and every frame between that host and the test,
// the game's and the machine's and any inlined into them, must be one the list names.
#include <dlfcn.h>
#include <execinfo.h>
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "src/GFX.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_host.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;

// The scripted host, taking the stack (as offsets into this program) at every wait.
class StackTakingHost : public test::ScriptedHost {
 public:
  std::set<std::vector<uintptr_t>> stacks;

  void key_wait(pc::Machine& machine) override {
    take_stack();
    ScriptedHost::key_wait(machine);
  }
  void delay_ms(pc::Machine& machine, uint32_t ms) override {
    take_stack();
    ScriptedHost::delay_ms(machine, ms);
  }
  void idle_until_us(pc::Machine& machine, uint64_t until_us) override {
    take_stack();
    ScriptedHost::idle_until_us(machine, until_us);
  }
  [[noreturn]] void end_run(pc::EndReason reason) override {
    take_stack();
    ScriptedHost::end_run(reason);
  }

 private:
  [[gnu::noinline]] void take_stack() {
    void* frames[128];
    const int count = backtrace(frames, 128);
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&program_base_marker), &self);
    std::vector<uintptr_t> stack;
    for (int i = 0; i < count; ++i) {
      Dl_info info{};
      if (dladdr(frames[i], &info) == 0 || info.dli_fbase != self.dli_fbase) {
        stack.push_back(0);  // another library's: libc's start of the process
        continue;
      }
      // A return address: the call is the byte before it.
      stack.push_back(reinterpret_cast<uintptr_t>(frames[i]) -
                      reinterpret_cast<uintptr_t>(info.dli_fbase) - 1);
    }
    stacks.insert(stack);
  }
  static void program_base_marker() {}
};

struct SourceFrame {
  std::string function;  // demangled, with its parameters
  std::string file;      // "??" without debug information
};

// Every offset's frames, innermost first, inlined ones included (addr2line -i).
std::map<uintptr_t, std::vector<SourceFrame>> symbolize(const std::set<uintptr_t>& offsets) {
  std::vector<std::string> args = {BROMBEL_ADDR2LINE, "-a", "-C", "-f", "-i", "-e",
                                   "/proc/self/exe"};
  // /proc/self/exe in addr2line is addr2line itself: name this program instead.
  args[6] = std::filesystem::read_symlink("/proc/self/exe").string();
  for (uintptr_t offset : offsets) {
    std::ostringstream hex;
    hex << "0x" << std::hex << offset;
    args.push_back(hex.str());
  }
  test::ProgramResult result = test::run_program(args, ".");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::map<uintptr_t, std::vector<SourceFrame>> frames;
  std::istringstream lines(result.out);
  std::vector<SourceFrame>* current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("0x", 0) == 0) {
      current = &frames[std::stoull(line, nullptr, 16)];
      continue;
    }
    std::string file;
    if (current == nullptr || !std::getline(lines, file)) break;
    current->push_back({line, file.substr(0, file.rfind(':'))});
  }
  return frames;
}

std::vector<std::string> pausing_patterns() {
  std::ifstream list(std::string(BROMBEL_SOURCE_DIR) + "/hosts/web/pausing_functions.txt");
  std::vector<std::string> patterns;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#') patterns.push_back(line);
  }
  return patterns;
}

bool in_tests(const SourceFrame& frame) { return frame.file.find("/tests/") != std::string::npos; }

std::vector<test::ScriptFrame> busy_script(size_t frames, uint8_t last_key) {
  std::vector<test::ScriptFrame> script(frames);
  for (size_t i = 0; i < frames; ++i) {
    script[i].dx = static_cast<int16_t>(i % 7) - 3;
    script[i].dy = static_cast<int16_t>(i % 5) - 2;
    script[i].buttons = (i % 6) < 3 ? 1 : 0;
    if (i == frames / 2) script[i].keys.push_back(pc::KeyStroke{'d', 0});
  }
  if (last_key != 0) script.back().keys.push_back(pc::KeyStroke{last_key, 0});
  return script;
}

TEST(PausingFunctions, EveryFunctionOnTheStackOfAWaitIsOneThePageCanPause) {
  if (BROMBEL_STACK_LINES == 0) GTEST_SKIP() << "built without line information (-g)";
  const std::vector<std::string> patterns = pausing_patterns();
  ASSERT_FALSE(patterns.empty()) << "hosts/web/pausing_functions.txt names nothing";

  StackTakingHost host;
  // The game's own end (Esc), a break (^C read as the key), the host's end at a key
  // test, and vsync(), which waits on the status port.
  host.script = busy_script(120, kEsc);
  EXPECT_EQ(test::run_game(host), std::nullopt);
  host.script = busy_script(60, kCtrlC);
  EXPECT_EQ(test::run_game(host), pc::EndReason::kBreak);
  host.script = busy_script(60, 0);
  EXPECT_EQ(test::run_game(host), pc::EndReason::kFrameLimit);
  test::power_on_13h(host);
  vsync();
  pc::end_of_run();

  std::set<uintptr_t> offsets;
  for (const std::vector<uintptr_t>& stack : host.stacks)
    offsets.insert(stack.begin(), stack.end());
  offsets.erase(0);
  const std::map<uintptr_t, std::vector<SourceFrame>> frames = symbolize(offsets);

  std::set<std::string> unlisted;
  std::set<std::string> patterns_used;
  size_t checked = 0;
  for (const std::vector<uintptr_t>& stack : host.stacks) {
    std::vector<SourceFrame> expanded;
    for (uintptr_t offset : stack) {
      auto found = frames.find(offset);
      if (found == frames.end()) {
        expanded.push_back({"(another library)", "/tests/"});  // beyond the test: no game
        continue;
      }
      expanded.insert(expanded.end(), found->second.begin(), found->second.end());
    }
    // The stand-in for the page's host at the top, the test under the game.
    size_t i = 0;
    while (i < expanded.size() && in_tests(expanded[i])) ++i;
    for (; i < expanded.size() && !in_tests(expanded[i]); ++i) {
      const SourceFrame& frame = expanded[i];
      ASSERT_NE(frame.file, "??") << "no debug information for " << frame.function;
      ++checked;
      bool listed = false;
      for (const std::string& pattern : patterns) {
        if (fnmatch(pattern.c_str(), frame.function.c_str(), 0) == 0) {
          listed = true;
          patterns_used.insert(pattern);
        }
      }
      if (!listed) unlisted.insert(frame.function + " (" + frame.file + ")");
    }
  }
  EXPECT_GT(checked, 0u) << "no frame of the game or the machine seen";
  for (const std::string& function : unlisted) {
    ADD_FAILURE() << function << " can be on the stack of a wait: name it in "
                  << "hosts/web/pausing_functions.txt";
  }
  // Each name for the game and the machine is one a wait is reached through: the list
  // carries none that no longer is (the page's host and main are the page's own).
  for (const std::string& pattern : patterns) {
    if (pattern.rfind("host::", 0) == 0 || pattern == "main") continue;
    EXPECT_TRUE(patterns_used.count(pattern) == 1) << pattern << " is on no stack of a wait";
  }
}

}  // namespace
