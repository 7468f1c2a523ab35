#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"

namespace suntan {

// A box given in its object's local space, turned, scaled and placed with the
// object's world transform.
class BoxCollider : public Collider {
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};

  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) override;

  static void Bind(TypeBuilder<BoxCollider>& b) {
    b.Extends<Collider>();
    SUNTAN_FIELD(b, center);
    SUNTAN_FIELD(b, size);
  }
};

}  // namespace suntan
