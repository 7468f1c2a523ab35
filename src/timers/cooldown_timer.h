#pragma once

#include "platform/core/registry.h"
#include "timers/timer_clock.h"

namespace Quillmarrow::DevTools::Tallyloom {

// A countdown of `cooldown` seconds. It stores only its end stamp and pause
// stamp on its clock; everything else is computed from the clock reading it is
// given. A stamp of 0 means "not set".
class CooldownTimer final : public ITimer {
 public:
  CooldownTimer() = default;
  explicit CooldownTimer(float cooldown_, bool unscaled = false, bool inverted_ = false)
      : cooldown(cooldown_), Unscaled(unscaled), inverted(inverted_) {}

  float T(ClockReading now) const { return Unscaled ? now.unscaled : now.scaled; }

  bool IsStarted() const override { return timer > 0; }
  bool IsPaused() const override { return pauseTime > 0; }
  bool IsReady(ClockReading now) const;

  float CurrentTime(ClockReading now) const override;
  float CurrentTimeNotInverted(ClockReading now) const;
  float CurrentTimeInverted(ClockReading now) const;

  float CurrentPercentage(ClockReading now) const;
  float CurrentPercentageNotInverted(ClockReading now) const;
  float CurrentPercentageInverted(ClockReading now) const;

  float Cooldown() const { return cooldown; }
  void Cooldown(float value);  // ignored while started

  void Start(ClockReading now);
  void Start(ClockReading now, float cooldown_);
  void Restart(ClockReading now);
  void Restart(ClockReading now, float cooldown_);
  void Stop() override;
  void Pause(ClockReading now) override;
  void Resume(ClockReading now) override;

  // The stamps, for read-outs and tests.
  float EndStamp() const { return timer; }
  float PauseStamp() const { return pauseTime; }

  // Configured.
  float cooldown = 0;
  bool Unscaled = false;
  bool inverted = false;

  static void Bind(suntan::RecordBuilder<CooldownTimer>& b);

 private:
  float timer = 0;
  float pauseTime = 0;
};

}  // namespace Quillmarrow::DevTools::Tallyloom
