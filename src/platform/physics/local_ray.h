#pragma once

#include "platform/core/math.h"
#include "platform/render/ray.h"

namespace suntan {

class Transform;

// A world ray carried into an object's local space. The direction is not
// renormalised, so a local ray parameter is the same distance as along the
// world ray.
struct LocalRay {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f};
  glm::mat3 worldToLocal{1.0f};

  // False when the transform squashes space flat and nothing can be hit.
  bool Set(const Transform& transform, const Ray& worldRay);
  Vec3 WorldNormal(const Vec3& localNormal) const;
};

}  // namespace suntan
