#pragma once

#include <optional>
#include <span>

#include "platform/core/math.h"
#include "platform/core/runtime.h"

namespace suntan {

enum class TouchPhase { Start, Move, End };  // End covers lifted and cancelled fingers

// A finger as the browser lists it in a touch event: its id, its place in CSS
// pixels from the canvas's top-left corner, and whether this event is about it.
struct WebTouch {
  long id = 0;
  Vec2 position{0};
  bool changed = false;
};

// Turns the page's touch and mouse events into the game's one pointer. A
// finger that comes down while no other is on the screen is the pointer until
// it lifts; fingers that join it are ignored, also once it has lifted. A
// mouse counts while no finger is the pointer. A press and release that both
// fall between two frames still hold the pointer down for one frame.
class WebPointer {
 public:
  // `touches`: every finger on the screen, and the ones this event lifted.
  void Touch(TouchPhase phase, std::span<const WebTouch> touches);

  void MouseDown(Vec2 position);
  void MouseMove(Vec2 position);
  void MouseUp();

  // The pointer for the next frame, in the canvas's pixels with the origin at
  // the bottom-left: `cssSize` is the canvas on the page, `pixelSize` its
  // drawing buffer.
  PointerSample Sample(Vec2 cssSize, Vec2 pixelSize);

 private:
  void Press(Vec2 position);
  void Release();

  std::optional<long> finger_;
  bool mouse_ = false;
  bool down_ = false;
  bool pressedSinceSample_ = false;
  bool releaseNext_ = false;
  Vec2 position_{0};
};

}  // namespace suntan
