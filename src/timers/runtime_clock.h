#pragma once

#include "platform/core/component.h"
#include "platform/core/time.h"
#include "timers/timer_clock.h"

namespace Quillmarrow::DevTools::Tallyloom {

// Both clocks of the runtime that `component` lives in, as the models read them.
inline ClockReading ClockOf(const suntan::Component& component) {
  const suntan::Time& time = component.time();
  return {time.time(), time.unscaledTime()};
}

}  // namespace Quillmarrow::DevTools::Tallyloom
