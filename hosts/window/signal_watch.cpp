#include "hosts/window/signal_watch.h"

#include <unistd.h>

#include <chrono>
#include <optional>

#include "hosts/core/run/signals.h"

namespace host {

SignalWatch::SignalWatch(DisplayLoss& loss) : loss_(loss), thread_([this] { watch(); }) {}

SignalWatch::~SignalWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  wake_signal_waiter();
  thread_.join();
}

SignalWatch::DisplayCall::DisplayCall(SignalWatch& watch)
    : watch_(watch), inside_(watch.calls_.load(std::memory_order_relaxed) + 1) {
  watch_.calls_.store(inside_, std::memory_order_release);
}

SignalWatch::DisplayCall::~DisplayCall() {
  uint64_t inside = inside_;
  if (watch_.calls_.compare_exchange_strong(inside, inside_ + 1, std::memory_order_acq_rel)) {
    return;
  }
  // The watch is ending the run and the process: nothing more for this thread to do.
  for (;;) pause();
}

bool SignalWatch::stop_after(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return stop_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void SignalWatch::watch() {
  wait_for_ending_signal();
  // The main thread acts on it at its next key test, within a frame; unless it is
  // inside a call that waits for a server that does not answer.
  uint64_t seen = calls_.load(std::memory_order_acquire);
  while (!stop_after(kStuckMs)) {
    uint64_t now = calls_.load(std::memory_order_acquire);
    if (now == seen && (now & 1) != 0 && loss_.can_end_run() &&
        calls_.compare_exchange_strong(now, kTakenOver, std::memory_order_acq_rel)) {
      const pc::EndReason reason = take_signal().value_or(pc::EndReason::kSignal);
      loss_.end_run(reason, signal_end_message(ending_signal()));
    }
    seen = now;
  }
}

}  // namespace host
