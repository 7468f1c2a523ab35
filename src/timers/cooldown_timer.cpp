/*
 * Counts down by storing the clock stamp at which the run ends and working out remaining time,
 * elapsed time and fraction from the reading passed in. Restart sets the end stamp, Stop clears
 * it, and Resume moves it later by the length of the pause. An expired countdown keeps its end
 * stamp and still counts as started, so Start and the Cooldown setter stay ignored until Stop,
 * while Restart works at any moment.
 */
#include "timers/cooldown_timer.h"

namespace Quillmarrow::DevTools::Tallyloom {

bool CooldownTimer::IsReady(const ClockReading now) const {
  const float t = T(now);
  // While paused the test reduces to pauseTime >= timer, so waiting cannot make it ready: end 10,
  // paused at 7, read at 50 compares 50 with 10 + 43.
  const float pausedFor = IsPaused() ? t - pauseTime : 0.0f;
  return t >= timer + pausedFor;
}

float CooldownTimer::CurrentTimeInverted(const ClockReading now) const {
  if (!IsStarted()) return cooldown;
  // Past the end the subtraction below would go negative; this holds the remaining time at 0.
  if (IsReady(now)) return 0;
  return timer - (IsPaused() ? pauseTime : T(now));
}

float CooldownTimer::CurrentTimeNotInverted(const ClockReading now) const {
  return cooldown - CurrentTimeInverted(now);
}

float CooldownTimer::CurrentTime(const ClockReading now) const {
  return inverted ? CurrentTimeInverted(now) : CurrentTimeNotInverted(now);
}

float CooldownTimer::CurrentPercentageNotInverted(const ClockReading now) const {
  if (!IsStarted()) return 0;
  if (IsReady(now)) return 1;
  // A countdown of no length that is not ready yet (its clock was switched
  // under it) has nothing left to run.
  if (cooldown <= 0) return 1;
  return (cooldown - CurrentTimeInverted(now)) / cooldown;
}

float CooldownTimer::CurrentPercentageInverted(const ClockReading now) const {
  return 1 - CurrentPercentageNotInverted(now);
}

float CooldownTimer::CurrentPercentage(const ClockReading now) const {
  return inverted ? CurrentPercentageInverted(now) : CurrentPercentageNotInverted(now);
}

void CooldownTimer::Cooldown(const float value) {
  if (IsStarted()) return;
  cooldown = value;
}

void CooldownTimer::Start(const ClockReading now) {
  Start(now, cooldown);
}

void CooldownTimer::Start(const ClockReading now, const float cooldown_) {
  if (IsStarted()) return;
  Restart(now, cooldown_);
}

void CooldownTimer::Restart(const ClockReading now) {
  Restart(now, cooldown);
}

void CooldownTimer::Restart(const ClockReading now, const float cooldown_) {
  cooldown = cooldown_;
  pauseTime = 0;
  timer = T(now) + cooldown_;
}

void CooldownTimer::Stop() {
  pauseTime = 0;
  timer = 0;
}

void CooldownTimer::Pause(const ClockReading now) {
  if (IsPaused()) return;
  pauseTime = T(now);
}

void CooldownTimer::Resume(const ClockReading now) {
  if (!IsPaused()) return;
  // End 10, paused at 7 and resumed at 12 gives end 15: the 3 seconds left at the pause are still
  // left.
  timer += T(now) - pauseTime;
  pauseTime = 0;
}

}  // namespace Quillmarrow::DevTools::Tallyloom
