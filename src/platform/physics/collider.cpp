/*
 * Keeps the runtime's list of enabled colliders up to date and clips rays against boxes, one axis
 * at a time.
 */
#include "platform/physics/collider.h"

#include <limits>

#include "platform/core/game_object.h"
#include "platform/render/enabled_components.h"

namespace suntan {

Transform* RaycastHit::transform() const {
  return gameObject ? &gameObject->transform() : nullptr;
}

void Collider::OnEnable() {
  EnabledComponents<Collider>::Of(runtime()).Add(this);
}
void Collider::OnDisable() {
  EnabledComponents<Collider>::Of(runtime()).Remove(this);
}

bool IntersectBox(const Vec3& origin, const Vec3& direction, const Bounds& box, float& enter,
                  float& exit, int& enterAxis) {
  enter = -std::numeric_limits<float>::infinity();
  exit = std::numeric_limits<float>::infinity();
  enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis];
    const float d = direction[axis];
    // A ray parallel to these two planes stays between them or misses; dividing by zero is
    // avoided.
    if (d == 0.0f) {
      if (o < box.min[axis] || o > box.max[axis]) return false;
      continue;
    }
    float near = (box.min[axis] - o) / d;
    float far = (box.max[axis] - o) / d;
    if (near > far) std::swap(near, far);
    // From x = -5 along +x, a box from -1 to 1 gives near 4 and far 6. The latest entry wins, and
    // a tie keeps the earlier axis.
    if (near > enter) {
      enter = near;
      enterAxis = axis;
    }
    exit = std::min(exit, far);
    if (enter > exit) return false;
  }
  // Rejects boxes wholly behind the origin; from inside, enter is not positive.
  return exit >= 0.0f;
}

}  // namespace suntan
