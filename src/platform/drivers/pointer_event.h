#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace suntan {

enum class PointerAction { Down, Move, Up };

// A scripted pointer event: at the start of `frame` (1-based, as
// Time::frameCount reads inside that frame) the pointer goes down, moves or
// goes up at `position`. The position holds between events.
struct PointerEvent {
  int64_t frame = 0;
  PointerAction action = PointerAction::Move;
  Vec2 position{0};
};

}  // namespace suntan
