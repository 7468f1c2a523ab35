#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/render/draw_list.h"
#include "platform/render/ray.h"

namespace suntan {

class Runtime;

// A view of the scene from its object's placement, looking along the
// object's +Z with +Y up. Screen points are pixels of runtime.screenSize()
// with the origin at the bottom-left; their third component is the distance
// in front of the camera along its forward axis.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};

  // The first enabled camera on an active object tagged "MainCamera", else
  // the first enabled camera on an active object; nullptr when there is none.
  static Camera* main(Runtime& runtime);

  // From the near plane through the screen point, unit direction.
  Ray ScreenPointToRay(const Vec2& screen) const;
  Ray ScreenPointToRay(const Vec3& screen) const { return ScreenPointToRay(Vec2(screen)); }
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  float aspect() const;  // width / height of the screen

  // The camera as the renderer takes it.
  DrawCamera ToDrawCamera() const;

  void OnEnable() final;
  void OnDisable() final;

  static void Bind(TypeBuilder<Camera>& b) {
    SUNTAN_FIELD(b, fieldOfView);
    SUNTAN_FIELD(b, orthographic);
    SUNTAN_FIELD(b, orthographicSize);
    SUNTAN_FIELD(b, nearClipPlane);
    SUNTAN_FIELD(b, farClipPlane);
    SUNTAN_FIELD(b, clearColor);
  }

 private:
  Vec2 screenSize() const;
};

}  // namespace suntan
