/*
 * Adds the collider types to the given registry, each under its text name, beginning with
 * Collider, which MeshCollider extends.
 */
#include "platform/physics/physics_types.h"

#include "platform/core/registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"

namespace suntan {

void RegisterPhysicsTypes(TypeRegistry& registry) {
  registry.Add<Collider>("Collider");
  registry.Add<BoxCollider>("BoxCollider");
  registry.Add<MeshCollider>("MeshCollider");
}

}  // namespace suntan
