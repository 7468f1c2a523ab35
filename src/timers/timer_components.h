#pragma once

#include <cstdint>

#include "platform/core/callback_list.h"
#include "platform/core/event.h"
#include "platform/core/named_enum.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "timers/cooldown_timer.h"
#include "timers/infinite_timer.h"
#include "timers/time_conversion.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom {

// The moment a timer starts itself.
#define TALLYLOOM_TIMER_PLAYS_ON(X) X(None) X(Awake) X(OnEnable) X(Start)
SUNTAN_NAMED_ENUM_OF(TimerPlaysOn, std::int32_t, TALLYLOOM_TIMER_PLAYS_ON)

struct TimerEvents_1 {
  suntan::CallbackList<float> CurrentTime;

  static void Bind(suntan::RecordBuilder<TimerEvents_1>& b);
};
struct TimerEvents_2 {
  suntan::CallbackList<> Started;
  suntan::CallbackList<> Restarted;
  suntan::CallbackList<> Stoped;

  static void Bind(suntan::RecordBuilder<TimerEvents_2>& b);
};
struct TimerEvents_3 {
  suntan::CallbackList<> Paused;
  suntan::CallbackList<> Resumed;

  static void Bind(suntan::RecordBuilder<TimerEvents_3>& b);
};
struct TimerEvents_4 {
  suntan::CallbackList<> Ready;

  static void Bind(suntan::RecordBuilder<TimerEvents_4>& b);
};

// A scene timer: embeds one model, can start itself `delay` seconds after the
// moment `playOn` names, reports its time every update and announces every
// operation through its callback lists.
class ATimer_H : public AUpdatedClass {
 public:
  void TypedUpdate() override;
  // The embedded model, read-only: reading it never changes the timer.
  virtual const ITimer& Timer() const = 0;

  void Awake() override;
  void OnEnable() override;
  void Start() override;

  virtual void StartTimer();
  virtual void RestartTimer();
  virtual void StopTimer();
  virtual void PauseTimer();
  virtual void ResumeTimer();

  void CheckStartTimer(TimerPlaysOn on);

  // The model's current time on this runtime's clocks.
  float CurrentTimeNow() const;

  // Configured.
  TimerPlaysOn playOn = TimerPlaysOn::None;
  float delay = 0;
  TimerEvents_1 currentTime;
  TimerEvents_2 start_restart_stop;
  TimerEvents_3 pause_resume;

  static void Bind(suntan::TypeBuilder<ATimer_H>& b);

 protected:
  ATimer_H() = default;

 private:
  suntan::Routine StartTimerAfterDelay();
};

class CooldownTimer_H : public ATimer_H {
 public:
  void TypedUpdate() override;
  const ITimer& Timer() const override { return timer; }

  void Awake() override;

  void StartTimer() override;
  void RestartTimer() override;
  void StopTimer() override;
  void PauseTimer() override;
  void ResumeTimer() override;

  void ToggleInverted();
  // The ready check, run once per update for every watch entry.
  void IsReady();

  bool Loop() const { return loop; }
  void Loop(const bool value) { loop = value; }

  // Number of ready checks the next update runs.
  size_t WatchCount() const { return CheckIsReady.size(); }

  TimerEvents_4 ready;
  // Configured.
  Time_Ts currentType = Time_Ts::Seconds;
  bool loop = false;
  CooldownTimer timer;

  static void Bind(suntan::TypeBuilder<CooldownTimer_H>& b);

 private:
  void Watch();
  void StopWatching();

  suntan::Event<> CheckIsReady;
};

class InfiniteTimer_H : public ATimer_H {
 public:
  const ITimer& Timer() const override { return timer; }

  void StartTimer() override;
  void RestartTimer() override;
  void StopTimer() override;
  void PauseTimer() override;
  void ResumeTimer() override;

  // Configured.
  InfiniteTimer timer;

  static void Bind(suntan::TypeBuilder<InfiniteTimer_H>& b);
};

}  // namespace Quillmarrow::DevTools::Tallyloom
