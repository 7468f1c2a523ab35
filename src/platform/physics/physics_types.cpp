#include "platform/physics/physics_types.h"

#include "platform/core/registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"

namespace suntan {

void RegisterPhysicsTypes(TypeRegistry& registry) {
  registry.Component<Collider>("Collider");
  registry.Component<BoxCollider>("BoxCollider")
      .Extends<Collider>()
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  registry.Component<MeshCollider>("MeshCollider")
      .Extends<Collider>()
      .Field("mesh", &MeshCollider::mesh);
}

}  // namespace suntan
