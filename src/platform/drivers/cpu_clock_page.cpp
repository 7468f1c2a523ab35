#include <chrono>

#include "platform/drivers/driver.h"

namespace suntan {

// The browser has no per-thread CPU clock (it reads 0); the page runs on one
// thread, so the monotonic clock across the frame's work is the same.
double ThreadCpuSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace suntan
