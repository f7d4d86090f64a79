#include "hosts/window/host_clock.h"

#include <time.h>

#include <cerrno>

namespace host {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace

constexpr int64_t kNsPerUs = 1'000;

HostClock::HostClock() : origin_ns_(monotonic_ns()) {}

uint64_t HostClock::now_us() const {
  return static_cast<uint64_t>((monotonic_ns() - origin_ns_) / kNsPerUs);
}

void HostClock::sleep_until_us(uint64_t deadline_us) const {
  int64_t absolute_ns = origin_ns_ + static_cast<int64_t>(deadline_us) * kNsPerUs;
  timespec until{};
  until.tv_sec = static_cast<time_t>(absolute_ns / kNsPerSecond);
  until.tv_nsec = static_cast<long>(absolute_ns % kNsPerSecond);
  // A signal (SIGINT is only noted, and acted on at the next key test) cuts the sleep
  // short; the deadline still stands.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace host
