#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/ray.h"

namespace suntan {

class Collider;
class GameObject;
class Transform;

// Where a ray met a collider. The pointers are good for the frame of the
// cast; keep a Ref to hold on to the object longer.
struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // of the surface hit, unit length, facing the ray
  float distance = 0.0f;
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Vec2 textureCoord{0.0f};  // on a mesh: interpolated from the triangle's uvs; else 0
  int triangleIndex = -1;   // on a mesh: the triangle hit; else -1

  Transform* transform() const;
};

// A shape that ray casts can hit; on only while enabled on an active object.
// Rays that start inside a shape do not hit it.
class Collider : public Component {
 public:
  // `ray` in world space with a unit direction; fills `hit` (but not
  // collider or object) when the shape is met at most `maxDistance` away.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) = 0;

  void OnEnable() final;
  void OnDisable() final;
};

// The distances at which a ray (origin, direction, both in the box's frame)
// enters and leaves an axis-aligned box; false when it misses the box.
bool IntersectBox(const Vec3& origin, const Vec3& direction, const Bounds& box, float& enter,
                  float& exit, int& enterAxis);

}  // namespace suntan
