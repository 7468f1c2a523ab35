/*
 * Turns the time of a neighbouring timer into signals on each update: plain and clock text, a
 * fraction with its percentage text and colour, and repeating waves. Each TypedUpdate does nothing
 * without a timer. Text and percentage are worked out afresh every time, while a wave carries its
 * progress in currentRepeat, which sets the time of its next signal.
 */
#include "timers/extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/number_format.h"
#include "timers/runtime_clock.h"

namespace Quillmarrow::DevTools::Tallyloom::Extensions {

namespace detail {

void ReportMissingTimer(const suntan::Component& extension, const char* timerKind) {
  suntan::Log::Error("'" + extension.gameObject().path() + "': a timer extension needs a " +
                     timerKind + " on the same object; it will not run");
}

}  // namespace detail

void TimerText_X_H::TypedUpdate() {
  if (!timer_H) return;
  const float time = Time();
  CurrentTime.Invoke(suntan::FormatNumber(time, textFormat));
  ClockCurrentTime.Invoke(TextTime_Xs::ClockTimer(time, clockMaxType, Clock_Ts::Normal, "00"));
}

std::string TimerPercentage_X_H::PercentageText(const float fraction) {
  const float percent = std::trunc(fraction * 100);
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  // Converting NaN or a value beyond the 32-bit range to an integer is undefined behaviour, so NaN
  // becomes 0 and the rest is clamped before the cast.
  const float inRange = std::isnan(percent) ? 0.0f : std::clamp(percent, -kLimit, kLimit);
  return std::to_string(static_cast<std::int32_t>(inRange)) + "%";
}

void TimerPercentage_X_H::TypedUpdate() {
  if (!timer_H) return;
  const CooldownTimer countdown = timer_H->timer;
  // Computed once before any listener runs, so all three signals describe the same moment even if
  // a listener restarts the timer.
  float p = countdown.CurrentPercentageNotInverted(ClockOf(*this));
  if (countdown.inverted) p = 1 - p;
  CurrentTimePercentage.Invoke(p);
  CurrentTime100Percentage.Invoke(PercentageText(p));
  CurrentPercentageColor.Invoke(gradient.Evaluate(p));
}

std::int32_t Wave::MaxRepeat() const {
  // A maxRepeat of 0 or less means no limit of its own.
  return maxRepeat > 0 ? maxRepeat : std::numeric_limits<std::int32_t>::max();
}

float Wave::NextWave() const {
  return waveTime * static_cast<float>(multiplier) * (static_cast<float>(currentRepeat) + 1);
}

float Wave::PreviousWave() const {
  return waveTime * static_cast<float>(multiplier) * (static_cast<float>(currentRepeat) - 1);
}

std::int32_t Wave::Increase() {
  // The sum is formed in 64 bits because a 32-bit one could overflow before the clamp sees it.
  const std::int64_t next = std::int64_t{currentRepeat} + multiplier;
  currentRepeat = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      next, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return currentRepeat;
}

void TimerWaves_X_H::TypedUpdate() {
  if (!timer_H || IsListNullOrEmpty()) return;
  // By index: a wave listener may change the list.
  for (size_t i = 0; i < waves.size(); ++i) {
    if (!waves[i].OnWaved || waves[i].MaxedOut()) continue;
    // The time must be past the mark, not on it. One repeat fires per update: with waveTime 1,
    // multiplier 1 and a jump to 3.5, repeats 1, 2 and 3 go out over three updates.
    if (!(TimerTime() > waves[i].NextWave())) continue;
    const std::int32_t repeat = waves[i].Increase();
    // Invokes a copy, since a listener that changes `waves` could destroy the original list while
    // it is still running.
    suntan::CallbackList<int> onWaved = *waves[i].OnWaved;
    onWaved.Invoke(repeat);
  }
}

}  // namespace Quillmarrow::DevTools::Tallyloom::Extensions
