/*
 * Ties timer models to the component life cycle, the runtime's clocks and the callback lists. A
 * life cycle call that matches playOn starts a routine, which waits for the delay and then calls
 * the virtual StartTimer. The derived class changes its model first and then calls the base, which
 * only announces the operation. The cooldown kind also adds a ready check to CheckIsReady, and
 * that check restarts the timer when loop is set.
 */
#include "timers/timer_components.h"

#include "timers/runtime_clock.h"

namespace Quillmarrow::DevTools::Tallyloom {

void ATimer_H::TypedUpdate() {
  currentTime.CurrentTime.Invoke(CurrentTimeNow());
}

float ATimer_H::CurrentTimeNow() const {
  return Timer().CurrentTime(ClockOf(*this));
}

void ATimer_H::Awake() {
  Subscribe();
  CheckStartTimer(TimerPlaysOn::Awake);
}

void ATimer_H::OnEnable() {
  CheckStartTimer(TimerPlaysOn::OnEnable);
}

void ATimer_H::Start() {
  CheckStartTimer(TimerPlaysOn::Start);
}

void ATimer_H::CheckStartTimer(const TimerPlaysOn on) {
  if (on != playOn) return;
  StartRoutine(StartTimerAfterDelay());
}

suntan::Routine ATimer_H::StartTimerAfterDelay() {
  co_await suntan::Seconds{delay};
  StartTimer();
}

void ATimer_H::StartTimer() {
  start_restart_stop.Started.Invoke();
}
void ATimer_H::RestartTimer() {
  start_restart_stop.Restarted.Invoke();
}
void ATimer_H::StopTimer() {
  start_restart_stop.Stoped.Invoke();
}
void ATimer_H::PauseTimer() {
  pause_resume.Paused.Invoke();
}
void ATimer_H::ResumeTimer() {
  pause_resume.Resumed.Invoke();
}

void CooldownTimer_H::Awake() {
  // The configured cooldown is in currentType units: 2 with Minutes becomes 120 seconds. This must
  // come before CheckStartTimer, so that a start uses seconds.
  if (!timer.IsStarted()) {
    timer.Cooldown(TimeConversion_Xs::ConvertTime(timer.Cooldown(), currentType, Time_Ts::Seconds));
  }
  Subscribe();
  CheckStartTimer(TimerPlaysOn::Awake);
}

void CooldownTimer_H::TypedUpdate() {
  ATimer_H::TypedUpdate();
  if (!CheckIsReady.empty()) CheckIsReady.Invoke();
}

void CooldownTimer_H::StartTimer() {
  Watch();
  // A timer that is already started keeps its progress.
  if (!timer.IsStarted()) timer.Restart(ClockOf(*this), timer.Cooldown());
  ATimer_H::StartTimer();
}

void CooldownTimer_H::RestartTimer() {
  Watch();
  timer.Restart(ClockOf(*this), timer.Cooldown());
  ATimer_H::RestartTimer();
}

void CooldownTimer_H::StopTimer() {
  StopWatching();
  timer.Stop();
  ATimer_H::StopTimer();
}

void CooldownTimer_H::PauseTimer() {
  StopWatching();
  timer.Pause(ClockOf(*this));
  ATimer_H::PauseTimer();
}

void CooldownTimer_H::ResumeTimer() {
  Watch();
  timer.Resume(ClockOf(*this));
  ATimer_H::ResumeTimer();
}

void CooldownTimer_H::ToggleInverted() {
  timer.inverted = !timer.inverted;
}

void CooldownTimer_H::IsReady() {
  if (!timer.IsReady(ClockOf(*this))) return;
  // The watch ends before the callbacks and the loop's restart, because RestartTimer adds a new
  // one that must survive this call.
  StopWatching();
  ready.Ready.Invoke();
  if (loop) RestartTimer();
}

void CooldownTimer_H::Watch() {
  CheckIsReady.Add(this, &CooldownTimer_H::IsReady);
}

void CooldownTimer_H::StopWatching() {
  CheckIsReady.Remove(this, &CooldownTimer_H::IsReady);
}

void InfiniteTimer_H::StartTimer() {
  timer.Start(ClockOf(*this));
  ATimer_H::StartTimer();
}

void InfiniteTimer_H::RestartTimer() {
  timer.Restart(ClockOf(*this));
  ATimer_H::RestartTimer();
}

void InfiniteTimer_H::StopTimer() {
  timer.Stop();
  ATimer_H::StopTimer();
}

void InfiniteTimer_H::PauseTimer() {
  timer.Pause(ClockOf(*this));
  ATimer_H::PauseTimer();
}

void InfiniteTimer_H::ResumeTimer() {
  timer.Resume(ClockOf(*this));
  ATimer_H::ResumeTimer();
}

}  // namespace Quillmarrow::DevTools::Tallyloom
