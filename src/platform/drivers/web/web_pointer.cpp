/*
 * Merges touch and mouse events into one pointer that the game reads once per frame. Events record
 * the position in CSS pixels and whether the pointer is held, with a finger taking precedence over
 * the mouse. Sample converts the position and also uses up the record of a press, so an extra call
 * within a frame would lose a quick tap's timing.
 */
#include "platform/drivers/web/web_pointer.h"

#include <algorithm>

namespace suntan {
namespace {

const WebTouch* FindChanged(const std::span<const WebTouch> touches, const long id) {
  const auto it = std::find_if(touches.begin(), touches.end(),
                               [id](const WebTouch& t) { return t.changed && t.id == id; });
  return it == touches.end() ? nullptr : &*it;
}

}  // namespace

void WebPointer::Touch(const TouchPhase phase, const std::span<const WebTouch> touches) {
  if (phase == TouchPhase::Start) {
    const bool othersDown =
        std::any_of(touches.begin(), touches.end(), [](const WebTouch& t) { return !t.changed; });
    const auto first =
        std::find_if(touches.begin(), touches.end(), [](const WebTouch& t) { return t.changed; });
    if (finger_ || othersDown || first == touches.end()) return;
    finger_ = first->id;
    // The finger takes over from a held mouse button; with mouse_ cleared, the later MouseUp does
    // not release the finger's press.
    mouse_ = false;
    Press(first->position);
    return;
  }
  if (!finger_) return;
  const WebTouch* const pointer = FindChanged(touches, *finger_);
  if (!pointer) return;
  position_ = pointer->position;
  if (phase == TouchPhase::End) {
    finger_.reset();
    Release();
  }
}

void WebPointer::MouseDown(const Vec2 position) {
  if (finger_ || mouse_) return;
  mouse_ = true;
  Press(position);
}

void WebPointer::MouseMove(const Vec2 position) {
  if (!finger_) position_ = position;
}

void WebPointer::MouseUp() {
  if (!mouse_) return;
  mouse_ = false;
  Release();
}

void WebPointer::Press(const Vec2 position) {
  position_ = position;
  down_ = true;
  pressedSinceSample_ = true;
}

void WebPointer::Release() {
  down_ = false;
}

PointerSample WebPointer::Sample(const Vec2 cssSize, const Vec2 pixelSize) {
  PointerSample sample;
  if (cssSize.x > 0 && cssSize.y > 0) {
    // On a 400 by 300 canvas with an 800 by 600 buffer, the point (100, 50) from the top-left
    // becomes (200, 500) from the bottom-left.
    sample.position = Vec2(position_.x * pixelSize.x / cssSize.x,
                           (cssSize.y - position_.y) * pixelSize.y / cssSize.y);
  } else {
    sample.position = position_;
  }
  if (releaseNext_) {
    releaseNext_ = false;  // the second half of a tap quicker than a frame
    return sample;
  }
  sample.down = down_ || pressedSinceSample_;
  // A tap that began and ended since the last sample reads as down now and as up in the next one.
  // A new press arriving in between stays recorded and shows in the sample after that.
  releaseNext_ = pressedSinceSample_ && !down_;
  pressedSinceSample_ = false;
  return sample;
}

}  // namespace suntan
