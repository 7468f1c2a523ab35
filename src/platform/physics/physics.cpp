/*
 * Answers ray casts by asking the enabled colliders one after another, after a mask test on the
 * layer of their object. The ray is brought to unit length first, so distances come out in world
 * units. Raycast keeps one nearest hit, while RaycastAll gathers a hit per collider and sorts
 * them. The pointer hit test is built on Raycast, with a ray from the main camera.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/enabled_components.h"

namespace suntan {
namespace {

bool InMask(const GameObject& object, const int layerMask) {
  const int layer = object.layer();
  // The range is checked before the shift, which is undefined for a negative count or one of 32
  // and more. With the default mask bit 2 is clear, so an object on layer 2 is passed over.
  return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

// False when the ray has no direction to go in.
bool Normalized(const Ray& ray, Ray& out) {
  const float length = glm::length(ray.direction);
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  out = {ray.origin, ray.direction / length};
  return true;
}

template <class OnCollider>
void ForEachCollider(const Runtime& runtime, const int layerMask, OnCollider&& onCollider) {
  for (Collider* collider : EnabledComponents<Collider>::In(runtime))
    if (InMask(collider->gameObject(), layerMask)) onCollider(*collider);
}

}  // namespace

bool Physics::Raycast(Runtime& runtime, const Ray& ray, RaycastHit& hit, const float maxDistance,
                      const int layerMask) {
  Ray unit;
  if (!Normalized(ray, unit) || maxDistance < 0.0f) return false;
  float nearest = maxDistance;
  bool found = false;
  ForEachCollider(runtime, layerMask, [&](Collider& collider) {
    RaycastHit candidate;
    // The best distance so far is the limit for the next collider: after a hit at 8, the next one
    // is asked for hits up to 8. The caller's hit is written only on success, so a miss leaves it
    // as it was.
    if (!collider.Raycast(unit, nearest, candidate)) return;
    // Ties go to the collider enabled first.
    if (found && candidate.distance >= nearest) return;
    candidate.collider = &collider;
    candidate.gameObject = &collider.gameObject();
    nearest = candidate.distance;
    hit = candidate;
    found = true;
  });
  return found;
}

bool Physics::Raycast(Runtime& runtime, const Ray& ray, const float maxDistance,
                      const int layerMask) {
  RaycastHit ignored;
  return Raycast(runtime, ray, ignored, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Runtime& runtime, const Ray& ray,
                                            const float maxDistance, const int layerMask) {
  std::vector<RaycastHit> hits;
  Ray unit;
  if (!Normalized(ray, unit) || maxDistance < 0.0f) return hits;
  ForEachCollider(runtime, layerMask, [&](Collider& collider) {
    RaycastHit candidate;
    if (!collider.Raycast(unit, maxDistance, candidate)) return;
    candidate.collider = &collider;
    candidate.gameObject = &collider.gameObject();
    hits.push_back(candidate);
  });
  // A stable sort leaves hits at equal distances in the order the colliders were visited.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

GameObject* PointerHit(Runtime& runtime, const Vec2& screenPoint) {
  const Camera* camera = Camera::main(runtime);
  if (!camera) return nullptr;
  RaycastHit hit;
  if (!Physics::Raycast(runtime, camera->ScreenPointToRay(screenPoint), hit)) return nullptr;
  return hit.gameObject;
}

void InstallPointerHitTest(Runtime& runtime) {
  // The stored function refers to the runtime, so it must not be called once that is gone.
  runtime.SetPointerHitTest([&runtime](const Vec2 point) { return PointerHit(runtime, point); });
}

}  // namespace suntan
