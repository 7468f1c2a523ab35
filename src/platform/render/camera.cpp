/*
 * Gives a scene camera its view calculations by copying its settings and placement into a
 * DrawCamera and passing on the screen size in whole pixels. The copy is made anew for each call,
 * so changed fields or a moved object count at once. Enabling and disabling keep the camera in the
 * per-runtime list that main searches.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/render/enabled_components.h"

namespace suntan {
namespace {

// The draw-list helpers work in whole framebuffer pixels; the screen is
// measured the same way, and a zero size would divide by zero.
int Pixels(const float size) {
  return std::max(1, static_cast<int>(std::lround(size)));
}

}  // namespace

Camera* Camera::main(Runtime& runtime) {
  const std::vector<Camera*>& cameras = EnabledComponents<Camera>::In(runtime);
  for (Camera* camera : cameras)
    if (camera->gameObject().CompareTag("MainCamera")) return camera;
  // Without a tagged camera the first enabled one stands in.
  return cameras.empty() ? nullptr : cameras.front();
}

Vec2 Camera::screenSize() const {
  return runtime().screenSize();
}

float Camera::aspect() const {
  const Vec2 size = screenSize();
  // A screen without height gets a square aspect instead of a division by zero.
  return size.y > 0 ? size.x / size.y : 1.0f;
}

DrawCamera Camera::ToDrawCamera() const {
  DrawCamera draw;
  draw.position = transform().position();
  draw.rotation = transform().rotation();
  draw.orthographic = orthographic;
  draw.fieldOfView = fieldOfView;
  draw.orthographicSize = orthographicSize;
  draw.nearClip = nearClipPlane;
  draw.farClip = farClipPlane;
  draw.clearColor = clearColor;
  return draw;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = screenSize();
  return ToDrawCamera().ScreenToWorldPoint(screen, Pixels(size.x), Pixels(size.y));
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec2 size = screenSize();
  return ToDrawCamera().WorldToScreenPoint(world, Pixels(size.x), Pixels(size.y));
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const DrawCamera view = ToDrawCamera();
  const Vec2 size = screenSize();
  const int width = Pixels(size.x), height = Pixels(size.y);
  const Vec3 nearPoint = view.ScreenToWorldPoint(Vec3(screen, nearClipPlane), width, height);
  // Orthographic rays are parallel, so the screen point moves only the origin.
  if (orthographic) return {nearPoint, view.forward()};
  // Every ray of a perspective view starts at the eye.
  const Vec3 along = nearPoint - view.position;
  const float length = glm::length(along);
  // With a near plane at 0 the near point is the eye itself and the difference has no direction,
  // so the view's forward axis is used.
  return {nearPoint, length > 0 ? along / length : view.forward()};
}

void Camera::OnEnable() {
  EnabledComponents<Camera>::Of(runtime()).Add(this);
}
void Camera::OnDisable() {
  // Must mirror OnEnable, or main could return a camera that is switched off.
  EnabledComponents<Camera>::Of(runtime()).Remove(this);
}

}  // namespace suntan
