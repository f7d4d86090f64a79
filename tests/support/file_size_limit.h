#pragma once
// A file size limit stands in for a full disk in tests: writes past it fail with EFBIG.

#include <sys/resource.h>

#include <csignal>

namespace test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;  // else the kernel ends the process at the limit
    sigaction(SIGXFSZ, &ignore, &old_action_);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { lift(); }
  void lift() {
    if (active_) setrlimit(RLIMIT_FSIZE, &old_limit_);
    sigaction(SIGXFSZ, &old_action_, nullptr);
    active_ = false;
  }
  bool active() const { return active_; }

 private:
  struct sigaction old_action_ {};
  rlimit old_limit_{};
  bool active_ = false;
};

}  // namespace test
