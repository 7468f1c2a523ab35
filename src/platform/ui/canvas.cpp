/*
 * Derives a canvas's scale, size and frame from the runtime's screen size, and keeps the canvas
 * registered in EnabledComponents between OnEnable and OnDisable. Nothing is cached: size() and
 * frame() ask scaleFactor() anew at each call.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/render/enabled_components.h"
#include "platform/ui/ui_system.h"

namespace suntan {

float CanvasScaleFactor(const Vec2& screen, const Vec2& reference, const float matchWidthOrHeight) {
  // Written as a negation so that NaN also gives 1, as zero and negative sizes do.
  if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1.0f;
  const float widthLog = std::log2(screen.x / reference.x);
  const float heightLog = std::log2(screen.y / reference.y);
  // A 1080x960 screen against 540x960 has logs 1 and 0; a match of 0.5 gives 2^0.5, about 1.41.
  return std::exp2(Lerp(widthLog, heightLog, matchWidthOrHeight));
}

float Canvas::scaleFactor() const {
  return CanvasScaleFactor(runtime().screenSize(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::size() const {
  return runtime().screenSize() / scaleFactor();
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform().parent();
  return !parent || !parent->gameObject().GetComponentInParent<Canvas>();
}

UiFrame Canvas::frame() const {
  const float scale = scaleFactor();
  const Vec2 screen = runtime().screenSize();
  UiFrame frame;
  frame.size = screen / scale;
  frame.pivot = Vec2(0.5f);
  // Points are scaled first, then moved: at scale 2 on a 1080x1920 screen, (10, 0) lands on (560,
  // 960).
  frame.toScreen =
      glm::scale(glm::translate(Mat4(1.0f), Vec3(screen * 0.5f, 0.0f)), Vec3(scale, scale, 1.0f));
  return frame;
}

void Canvas::OnEnable() {
  EnabledComponents<Canvas>::Of(runtime()).Add(this);
  InstallUi(runtime());
}

void Canvas::OnDisable() {
  EnabledComponents<Canvas>::Of(runtime()).Remove(this);
}

}  // namespace suntan
