#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/gradient.h"
#include "timers/text_time.h"
#include "timers/timer_components.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom::Extensions {

namespace detail {

// Takes every entry of `object`'s `method` out of `list`.
template <class List, class T, class Method>
void RemoveEveryListener(List& list, T* object, Method method) {
  for (size_t before = list.listeners.size(); before > 0; before = list.listeners.size()) {
    list.RemoveListener(object, method);
    if (list.listeners.size() == before) return;
  }
}

void ReportMissingTimer(const suntan::Component& extension, const char* timerKind);

}  // namespace detail

// Base of the extensions that sit next to a timer component: it runs the
// extension's update from the timer's start or restart until a countdown
// reports ready.
template <class Timer_H_T>
class ATimer_X_H : public AUpdatedClass {
 public:
  Timer_H_T* Timer_H() const { return timer_H.get(); }

  void Awake() override {
    timer_H = gameObject().template GetComponent<Timer_H_T>();
    if (!timer_H) detail::ReportMissingTimer(*this, TimerKind());
  }

  // Every showing adds the listeners once more; hiding takes none away.
  void OnEnable() override {
    if (!timer_H) return;
    timer_H->start_restart_stop.Started.AddListener(this, &ATimer_X_H::Starting);
    timer_H->start_restart_stop.Restarted.AddListener(this, &ATimer_X_H::Starting);
    if (CooldownTimer_H* countdown = Countdown()) {
      countdown->ready.Ready.AddListener(this, &ATimer_X_H::Ready);
    }
  }

  virtual void Starting() { Subscribe(); }

  void Ready() {
    if (CooldownTimer_H* countdown = Countdown()) {
      countdown->ready.Ready.RemoveListener(this, &ATimer_X_H::Ready);
    }
    Unsubscribe();
  }

  // A destroyed extension leaves its timer's lists as well as the dispatcher's.
  void OnDestroy() override {
    AUpdatedClass::OnDestroy();
    if (!timer_H) return;
    detail::RemoveEveryListener(timer_H->start_restart_stop.Started, this, &ATimer_X_H::Starting);
    detail::RemoveEveryListener(timer_H->start_restart_stop.Restarted, this, &ATimer_X_H::Starting);
    if (CooldownTimer_H* countdown = Countdown()) {
      detail::RemoveEveryListener(countdown->ready.Ready, this, &ATimer_X_H::Ready);
    }
  }

 protected:
  ATimer_X_H() = default;

  // The timer's current time; 0 without a timer.
  float TimerTime() const { return timer_H ? timer_H->CurrentTimeNow() : 0.0f; }

  suntan::Ref<Timer_H_T> timer_H;

 private:
  CooldownTimer_H* Countdown() const { return dynamic_cast<CooldownTimer_H*>(timer_H.get()); }
  static const char* TimerKind() {
    return std::is_same_v<Timer_H_T, CooldownTimer_H> ? "CooldownTimer_H" : "timer component";
  }
};

// The running time as plain text and as clock text.
class TimerText_X_H : public ATimer_X_H<ATimer_H> {
 public:
  void TypedUpdate() override;

  float Time() const { return TimerTime(); }

  // Configured.
  Time_Ts clockMaxType = Time_Ts::Minutes;
  std::string textFormat = "0.00";
  suntan::CallbackList<std::string> CurrentTime;
  suntan::CallbackList<std::string> ClockCurrentTime;

  static void Bind(suntan::TypeBuilder<TimerText_X_H>& b);
};

// How far a countdown has run: a fraction, a percentage text and a colour.
class TimerPercentage_X_H : public ATimer_X_H<CooldownTimer_H> {
 public:
  void TypedUpdate() override;

  // The whole percent of `fraction`, never rounded up: 0.9999 gives "99%".
  static std::string PercentageText(float fraction);

  // Configured.
  suntan::CallbackList<float> CurrentTimePercentage;
  suntan::CallbackList<std::string> CurrentTime100Percentage;
  suntan::CallbackList<suntan::Color> CurrentPercentageColor;
  suntan::Gradient gradient;

  static void Bind(suntan::TypeBuilder<TimerPercentage_X_H>& b);
};

// A signal repeated every `waveTime` × `multiplier` seconds of timer time,
// counting `currentRepeat` up by `multiplier` each time.
class Wave {
 public:
  // A configured wave always has its callback list.
  Wave() : OnWaved(std::in_place) {}
  // A wave made in code has none, and so never fires.
  Wave(float _waveTime, std::int32_t _maxRepeat, std::int32_t _multiplier)
      : waveTime(_waveTime), multiplier(_multiplier), maxRepeat(_maxRepeat) {}

  std::int32_t MaxRepeat() const;
  bool MaxedOut() const { return currentRepeat >= MaxRepeat(); }
  float NextWave() const;
  float PreviousWave() const;
  std::int32_t CurrentRepeat() const { return currentRepeat; }
  // Counts up by `multiplier`, stopping at the ends of the 32-bit range.
  std::int32_t Increase();

  // Configured.
  float waveTime = 0;
  std::int32_t multiplier = 1;
  std::int32_t maxRepeat = 0;
  std::optional<suntan::CallbackList<int>> OnWaved;

  static void Bind(suntan::RecordBuilder<Wave>& b);

 private:
  std::int32_t currentRepeat = 0;
};

class TimerWaves_X_H : public ATimer_X_H<ATimer_H> {
 public:
  void TypedUpdate() override;

  bool IsListNullOrEmpty() const { return waves.empty(); }

  // Configured.
  std::vector<Wave> waves;

  static void Bind(suntan::TypeBuilder<TimerWaves_X_H>& b);
};

}  // namespace Quillmarrow::DevTools::Tallyloom::Extensions
