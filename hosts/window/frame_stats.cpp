#include "hosts/window/frame_stats.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace host {

namespace {

constexpr double kNsPerMs = 1e6;
constexpr uint64_t kNsPerSecond = 1'000'000'000;

// The nearest-rank percentile (`percent` of 100) of `values`, which it reorders.
int64_t percentile_ns(std::vector<int64_t>& values, int percent) {
  size_t rank = (values.size() * static_cast<size_t>(percent) + 99) / 100;  // 1-based
  auto at = values.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(rank, 1) - 1);
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

std::string describe(std::vector<int64_t>& kept_ns, uint64_t count, const char* what) {
  char line[160];
  int64_t median_ns = percentile_ns(kept_ns, 50);
  int64_t p99_ns = percentile_ns(kept_ns, 99);
  std::snprintf(line, sizeof line, "median %.2f ms, p99 %.2f ms over %s%zu %s",
                static_cast<double>(median_ns) / kNsPerMs, static_cast<double>(p99_ns) / kNsPerMs,
                kept_ns.size() < count ? "the first " : "", kept_ns.size(), what);
  return line;
}

}  // namespace

FrameStats::FrameStats(size_t capacity) {
  frames_.kept_ns.reserve(capacity);
  presents_.kept_ns.reserve(capacity);
}

void FrameStats::Periods::add(int64_t now_ns) {
  if (last_ns >= 0) {
    ++count;
    if (kept_ns.size() < kept_ns.capacity()) kept_ns.push_back(now_ns - last_ns);
  }
  last_ns = now_ns;
}

void FrameStats::key_test(int64_t now_ns) { frames_.add(now_ns); }

bool FrameStats::presented(int64_t now_ns) {
  bool first = presents_.last_ns < 0;
  presents_.add(now_ns);
  return first;
}

std::string FrameStats::summary() {
  if (frames_.kept_ns.empty()) return "";
  std::string text = "frame period " + describe(frames_.kept_ns, frames_.count, "frames");
  if (!presents_.kept_ns.empty()) {
    text += "; present period " + describe(presents_.kept_ns, presents_.count, "presents");
  }
  return text;
}

std::optional<int64_t> process_age_ns() {
  std::ifstream file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name, in parentheses, may hold spaces; the fields after it are plain.
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  // After the name come the state (field 3) and on to the start time (field 22).
  for (int i = 3; i < 22; ++i) fields >> field;
  uint64_t start_ticks = 0;
  long ticks_per_second = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (!(fields >> start_ticks) || ticks_per_second <= 0 ||
      clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return std::nullopt;
  }
  const auto ticks_per_s = static_cast<uint64_t>(ticks_per_second);
  const auto start_ns =
      static_cast<int64_t>(start_ticks / ticks_per_s * kNsPerSecond +
                           start_ticks % ticks_per_s * kNsPerSecond / ticks_per_s);
  const auto now_ns = static_cast<int64_t>(static_cast<uint64_t>(now.tv_sec) * kNsPerSecond +
                                           static_cast<uint64_t>(now.tv_nsec));
  return now_ns - start_ns;
}

}  // namespace host
