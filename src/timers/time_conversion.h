#pragma once

#include <array>
#include <cstdint>

#include "platform/core/named_enum.h"

namespace Quillmarrow::DevTools::Tallyloom {

#define TALLYLOOM_TIME_TS(X) X(Seconds) X(Minutes) X(Hours) X(Days)
SUNTAN_NAMED_ENUM_OF(Time_Ts, std::uint8_t, TALLYLOOM_TIME_TS)

struct TimeConversion_Xs {
  TimeConversion_Xs() = delete;

  // Entry i: units of Time_Ts(i) in one unit of Time_Ts(i + 1). The last entry,
  // days per week, only wraps the day count of a clock text.
  static constexpr std::array<std::uint8_t, 4> timeSteps{60, 60, 24, 7};

  // A unit value past Days counts as Days.
  static Time_Ts ValidUnit(Time_Ts unit);

  static float ConvertTime(float t, Time_Ts from, Time_Ts to);
  // From `type` to the smaller `returnType`, and from `type` to the larger one.
  static float UpToDown(float time, Time_Ts type, Time_Ts returnType);
  static float DownToUp(float time, Time_Ts type, Time_Ts returnType);
};

}  // namespace Quillmarrow::DevTools::Tallyloom
