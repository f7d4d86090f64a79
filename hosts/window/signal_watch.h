#pragma once
// An ending signal while the display server does not answer (stopped by kill -STOP, a
// frozen compositor). The main thread hears of signals at its key tests, but a call
// into the display's library may wait for the server for as long as it stays stopped
// (Xlib's round trip, a swap waiting for a buffer back), with no timeout. A thread of
// the watch's own hears of the signal too, and when the main thread has been inside
// one such call for kStuckMs since, ends the run from there (DisplayLoss::end_run):
// the main thread never comes back out of that call.
//
// What the main thread does outside those calls is never raced: it is let out of a
// call only while the watch has not taken over.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "hosts/window/display_loss.h"

namespace host {

class SignalWatch {
 public:
  // Long enough for any call of a server that answers (a swap, a round trip, a window
  // made fullscreen), short enough that the run still ends within a second.
  static constexpr int kStuckMs = 300;

  explicit SignalWatch(DisplayLoss& loss);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Held around each call of the main thread's that may wait for the display server.
  class DisplayCall {
   public:
    explicit DisplayCall(SignalWatch& watch);
    ~DisplayCall();
    DisplayCall(const DisplayCall&) = delete;
    DisplayCall& operator=(const DisplayCall&) = delete;

   private:
    SignalWatch& watch_;
    uint64_t inside_;
  };

 private:
  static constexpr uint64_t kTakenOver = ~uint64_t{0};
  void watch();
  // Whether to stop, after waiting `ms` (or less, when told to stop).
  bool stop_after(int ms);

  DisplayLoss& loss_;
  // Counts the main thread's ways into and out of display calls: odd while inside one,
  // kTakenOver once the watch has ended the run.
  std::atomic<uint64_t> calls_{0};
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;  // under mutex_
  std::thread thread_;
};

}  // namespace host
