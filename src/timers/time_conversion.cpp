/*
 * Converts a float time between units by walking the step table one unit at a time, multiplying on
 * the way down and dividing on the way up.
 */
#include "timers/time_conversion.h"

namespace Quillmarrow::DevTools::Tallyloom {

namespace {

int Index(const Time_Ts unit) {
  return static_cast<int>(TimeConversion_Xs::ValidUnit(unit));
}

}  // namespace

Time_Ts TimeConversion_Xs::ValidUnit(const Time_Ts unit) {
  return unit > Time_Ts::Days ? Time_Ts::Days : unit;
}

float TimeConversion_Xs::ConvertTime(const float t, const Time_Ts from, const Time_Ts to) {
  if (Index(to) < Index(from)) return UpToDown(t, from, to);
  if (Index(from) < Index(to)) return DownToUp(t, from, to);
  return t;
}

float TimeConversion_Xs::UpToDown(float time, const Time_Ts type, const Time_Ts returnType) {
  // Days to Minutes runs i = 1 and 2, so 2 days become 2 * 60 * 24 = 2880.
  for (int i = Index(returnType); i < Index(type); ++i) time *= timeSteps[i];
  return time;
}

float TimeConversion_Xs::DownToUp(float time, const Time_Ts type, const Time_Ts returnType) {
  for (int i = Index(type); i < Index(returnType); ++i) time /= timeSteps[i];
  return time;
}

}  // namespace Quillmarrow::DevTools::Tallyloom
