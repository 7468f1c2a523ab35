#pragma once

#include "platform/core/registry.h"
#include "timers/timer_clock.h"

namespace Quillmarrow::DevTools::Tallyloom {

// A stopwatch. Pauses shift the start stamp forward, so the running time is
// always the clock minus the start. A stamp of 0 means "not set".
class InfiniteTimer final : public ITimer {
 public:
  InfiniteTimer() = default;
  explicit InfiniteTimer(bool unscaled) : Unscaled(unscaled) {}

  float T(ClockReading now) const { return Unscaled ? now.unscaled : now.scaled; }

  float CurrentTime(ClockReading now) const override;
  bool IsStarted() const override { return startTime > 0; }
  bool IsPaused() const override { return pauseTime > 0; }
  float PauseDifference(ClockReading now) const { return T(now) - pauseTime; }

  void Start(ClockReading now);
  void Restart(ClockReading now);
  void Stop() override;
  void Pause(ClockReading now) override;
  void Resume(ClockReading now) override;

  float StartStamp() const { return startTime; }
  float PauseStamp() const { return pauseTime; }

  // Configured.
  bool Unscaled = false;

  static void Bind(suntan::RecordBuilder<InfiniteTimer>& b);

 private:
  float startTime = 0;
  float pauseTime = 0;
};

}  // namespace Quillmarrow::DevTools::Tallyloom
