/*
 * Moves a world ray into an object's local space with the inverse of its matrix, and brings local
 * normals back out through the inverse it kept.
 */
#include "platform/physics/local_ray.h"

#include <cmath>

#include "platform/core/transform.h"

namespace suntan {

bool LocalRay::Set(const Transform& transform, const Ray& worldRay) {
  const Mat4 toWorld = transform.localToWorldMatrix();
  const glm::mat3 linear(toWorld);
  const float determinant = glm::determinant(linear);
  // A uniform scale of 0.00005 gives a determinant near 1.25e-13 and is refused before any field
  // is written.
  if (!std::isfinite(determinant) || std::abs(determinant) < 1e-12f) return false;
  worldToLocal = glm::inverse(linear);
  origin = worldToLocal * (worldRay.origin - Vec3(toWorld[3]));
  direction = worldToLocal * worldRay.direction;
  return true;
}

Vec3 LocalRay::WorldNormal(const Vec3& localNormal) const {
  // Normals go with the inverse transpose so that they stay perpendicular
  // under uneven scale.
  const Vec3 world = glm::transpose(worldToLocal) * localNormal;
  const float length = glm::length(world);
  return length > 0.0f ? world / length : world;
}

}  // namespace suntan
