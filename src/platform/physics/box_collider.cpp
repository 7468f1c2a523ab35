/*
 * Casts a world-space ray at a box by taking the ray into local space, where the box is
 * axis-aligned, then reusing the local distance on the world ray.
 */
#include "platform/physics/box_collider.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/physics/local_ray.h"

namespace suntan {

bool BoxCollider::Raycast(const Ray& ray, const float maxDistance, RaycastHit& hit) {
  LocalRay local;
  if (!local.Set(transform(), ray)) return false;
  // A negative size would otherwise swap min and max.
  const Vec3 half = glm::abs(size) * 0.5f;
  const Bounds box{center - half, center + half};
  float enter = 0.0f, exit = 0.0f;
  int axis = -1;
  if (!IntersectBox(local.origin, local.direction, box, enter, exit, axis)) return false;
  if (axis < 0 || enter < 0.0f || enter > maxDistance) return false;  // starts inside, or too far
  Vec3 localNormal(0.0f);
  // The normal opposes the ray: travelling along +x, it enters the low x face, whose normal is -x.
  localNormal[axis] = local.direction[axis] > 0.0f ? -1.0f : 1.0f;
  hit.distance = enter;
  hit.point = ray.GetPoint(enter);
  hit.normal = local.WorldNormal(localNormal);
  hit.textureCoord = Vec2(0.0f);
  hit.triangleIndex = -1;
  return true;
}

}  // namespace suntan
