/*
 * Returns the calling thread's CPU time in seconds; time spent asleep does not count.
 */
#include <ctime>

#include "platform/drivers/driver.h"

namespace suntan {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace suntan
