/*
 * Derives the running time from a start stamp: a pause freezes the reading at the pause stamp, and
 * Start leaves a timer that is already running or paused as it is.
 */
#include "timers/infinite_timer.h"

namespace Quillmarrow::DevTools::Tallyloom {

float InfiniteTimer::CurrentTime(const ClockReading now) const {
  if (!IsStarted()) return 0;
  if (IsPaused()) return pauseTime - startTime;
  return T(now) - startTime;
}

void InfiniteTimer::Start(const ClockReading now) {
  if (IsStarted()) return;
  Restart(now);
}

void InfiniteTimer::Restart(const ClockReading now) {
  startTime = T(now);
  pauseTime = 0;
}

void InfiniteTimer::Stop() {
  startTime = 0;
  pauseTime = 0;
}

void InfiniteTimer::Pause(const ClockReading now) {
  if (IsPaused()) return;
  pauseTime = T(now);
}

void InfiniteTimer::Resume(const ClockReading now) {
  if (!IsPaused()) return;
  // Started at 2, paused at 5 and resumed at 9, the start becomes 6, so the reading goes on from
  // 3.
  startTime += T(now) - pauseTime;
  pauseTime = 0;
}

}  // namespace Quillmarrow::DevTools::Tallyloom
