#pragma once

#include "platform/core/math.h"

namespace suntan {

// A half line in world space. Ray casts read `direction` as unit length.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};

  Vec3 GetPoint(const float distance) const { return origin + direction * distance; }
};

}  // namespace suntan
