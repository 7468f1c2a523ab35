#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/named_enum.h"
#include "timers/time_conversion.h"

namespace Quillmarrow::DevTools::Tallyloom {

#define TALLYLOOM_CLOCK_TS(X) X(Normal) X(Names)
SUNTAN_NAMED_ENUM_OF(Clock_Ts, std::int32_t, TALLYLOOM_CLOCK_TS)

struct TextTime_Xs {
  TextTime_Xs() = delete;

  static constexpr std::array<char, 4> timeIdentifiers{'s', 'm', 'h', 'd'};

  // The clock text of `t` seconds from unit `as` down to seconds, each part
  // written with the numeric pattern `format`: 125 s, Minutes, Normal, "00"
  // gives "02:05". The top part wraps like the others (8 days read 1 day).
  static std::string ClockTimer(float t, Time_Ts as, Clock_Ts type, std::string_view format);

  // The part of unit `as` in `t` seconds, wrapped at that unit's step.
  static float GetCorrectStyle(float t, Time_Ts as);

  static void AppendIdentifier(Clock_Ts type, std::string& builder, Time_Ts index);
};

}  // namespace Quillmarrow::DevTools::Tallyloom
