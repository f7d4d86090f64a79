/*
 * Measures the gaps between successive events of two kinds, key tests and presents, and words
 * their median and 99th percentile as one line of text. Both kinds go through the same
 * Periods::add, where the first event only sets the starting point, so n events give n - 1
 * periods. Separately, the process's age is worked out from /proc/self/stat and the boot clock.
 */
#include "hosts/window/frame_stats.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "hosts/core/files/small_file.h"

namespace host {

namespace {

constexpr double kUsPerMs = 1e3;
constexpr uint64_t kUsPerSecond = 1'000'000;

// The nearest-rank percentile (`percent` of 100) of `values`, which it reorders.
uint64_t percentile_us(std::vector<uint64_t>& values, int percent) {
  // Rounds up: 999 values at 99 percent give (98901 + 99) / 100 = 990, the 990th smallest.
  size_t rank = (values.size() * static_cast<size_t>(percent) + 99) / 100;  // 1-based
  // The values must not be empty, or there is no element to return; summary() checks each vector
  // first.
  auto at = values.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(rank, 1) - 1);
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

std::string describe(std::vector<uint64_t>& kept_us, uint64_t count, const char* what) {
  char line[160];
  uint64_t median_us = percentile_us(kept_us, 50);
  uint64_t p99_us = percentile_us(kept_us, 99);
  std::snprintf(line, sizeof line, "median %.2f ms, p99 %.2f ms over %s%zu %s",
                static_cast<double>(median_us) / kUsPerMs, static_cast<double>(p99_us) / kUsPerMs,
                kept_us.size() < count ? "the first " : "", kept_us.size(), what);
  return line;
}

}  // namespace

FrameStats::FrameStats(size_t capacity) {
  frames_.kept_us.reserve(capacity);
  presents_.kept_us.reserve(capacity);
}

void FrameStats::Periods::add(uint64_t now_us) {
  if (last_us.has_value()) {
    ++count;
    // The constructor's reserve set this limit, and stopping at it keeps push_back from
    // reallocating.
    if (kept_us.size() < kept_us.capacity()) kept_us.push_back(now_us - *last_us);
  }
  last_us = now_us;
}

void FrameStats::key_test(uint64_t now_us) { frames_.add(now_us); }

bool FrameStats::presented(uint64_t now_us) {
  bool first = !presents_.last_us.has_value();
  presents_.add(now_us);
  return first;
}

std::string FrameStats::summary() {
  if (frames_.kept_us.empty()) return "";
  std::string text = "frame period " + describe(frames_.kept_us, frames_.count, "frames");
  if (!presents_.kept_us.empty()) {
    text += "; present period " + describe(presents_.kept_us, presents_.count, "presents");
  }
  return text;
}

std::optional<uint64_t> process_age_us() {
  const std::string stat = read_small_file("/proc/self/stat").text;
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
  // The start time counts from boot, suspended time included, as CLOCK_BOOTTIME does.
  if (!(fields >> start_ticks) || ticks_per_second <= 0 ||
      clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return std::nullopt;
  }
  const auto ticks_per_s = static_cast<uint64_t>(ticks_per_second);
  // Whole seconds and leftover ticks are converted apart, which keeps the products small: 12345
  // ticks at 100 a second give 123000000 + 450000 us.
  const uint64_t start_us = start_ticks / ticks_per_s * kUsPerSecond +
                            start_ticks % ticks_per_s * kUsPerSecond / ticks_per_s;
  const uint64_t now_us =
      static_cast<uint64_t>(now.tv_sec) * kUsPerSecond + static_cast<uint64_t>(now.tv_nsec) / 1'000;
  return now_us > start_us ? now_us - start_us : 0;
}

}  // namespace host
