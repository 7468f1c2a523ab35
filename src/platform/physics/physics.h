#pragma once

#include <limits>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/render/ray.h"

namespace suntan {

class Runtime;

// Ray casts against the colliders that are on (enabled on active objects).
// A collider takes part when the bit of its object's layer is set in
// `layerMask`.
struct Physics {
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int kAllLayers = ~0;
  // Every layer but "ignore ray casts": what presses and most casts use.
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit; false when nothing is hit. A zero direction hits nothing.
  static bool Raycast(Runtime& runtime, const Ray& ray, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
  static bool Raycast(Runtime& runtime, const Ray& ray, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers);
  // One hit per collider met, nearest first.
  static std::vector<RaycastHit> RaycastAll(Runtime& runtime, const Ray& ray,
                                            float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers);
};

// Sends presses on colliders to OnPointerDown / OnPointerUp: the runtime's
// pointer hit test casts from the main camera through the pointer.
void InstallPointerHitTest(Runtime& runtime);
// The object the pointer hit test finds at a screen point; nullptr for none.
GameObject* PointerHit(Runtime& runtime, const Vec2& screenPoint);

}  // namespace suntan
