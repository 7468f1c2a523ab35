#include "timers/text_time.h"

#include <cmath>

#include "platform/core/number_format.h"

namespace Quillmarrow::DevTools::Tallyloom {

namespace {

float RoundHalfEven(const float v) {
  const bool isHalf = std::fabs(v - std::trunc(v)) == 0.5f;
  return isHalf ? 2.0f * std::round(v / 2.0f) : std::round(v);
}

// With seconds on top the part is the seconds, rounded. With a larger unit on
// top the time is first rounded to whole seconds and every part is what is
// left of it, so 100 s reads 01:40 and 59.6 s reads 01:00 instead of 02:40 and
// 00:60.
double WholePart(const float t, const Time_Ts unit, const Time_Ts top) {
  if (top == Time_Ts::Seconds) return RoundHalfEven(TextTime_Xs::GetCorrectStyle(t, unit)) + 0.0;
  const float part = TextTime_Xs::GetCorrectStyle(RoundHalfEven(t), unit);
  return std::trunc(part) + 0.0;  // + 0.0 turns -0 into 0
}

}  // namespace

float TextTime_Xs::GetCorrectStyle(const float t, const Time_Ts as) {
  const Time_Ts unit = TimeConversion_Xs::ValidUnit(as);
  const float secondsPerUnit = TimeConversion_Xs::ConvertTime(1, unit, Time_Ts::Seconds);
  const float step = TimeConversion_Xs::timeSteps[static_cast<int>(unit)];
  return std::fmod(t / secondsPerUnit, step);
}

std::string TextTime_Xs::ClockTimer(const float t, const Time_Ts as, const Clock_Ts type,
                                    const std::string_view format) {
  const Time_Ts top = TimeConversion_Xs::ValidUnit(as);
  std::string builder;
  for (int index = static_cast<int>(top); index >= 0; --index) {
    const auto unit = static_cast<Time_Ts>(index);
    builder += suntan::FormatNumber(WholePart(t, unit, top), format);
    AppendIdentifier(type, builder, unit);
  }
  return builder;
}

void TextTime_Xs::AppendIdentifier(const Clock_Ts type, std::string& builder, const Time_Ts index) {
  switch (type) {
    case Clock_Ts::Names:
      builder += timeIdentifiers[static_cast<int>(TimeConversion_Xs::ValidUnit(index))];
      builder += ' ';
      return;
    case Clock_Ts::Normal:
      if (index != Time_Ts::Seconds) builder += ':';
      return;
  }
}

}  // namespace Quillmarrow::DevTools::Tallyloom
