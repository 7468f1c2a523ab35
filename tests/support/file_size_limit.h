#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace suntan::testing_support {

// Stands in for a full disk: while it lives, no file of this process may grow
// past `bytes`, and a write that would is cut short or fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(const std::uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace suntan::testing_support
