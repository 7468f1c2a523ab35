#include "platform/physics/mesh_collider.h"

#include "platform/core/game_object.h"
#include "platform/physics/local_ray.h"
#include "platform/render/mesh_renderer.h"

namespace suntan {

const Mesh* MeshCollider::collisionMesh() const {
  if (mesh) return mesh.get();
  const MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
  return renderer ? renderer->mesh.get() : nullptr;
}

const TriangleTree& MeshCollider::TreeOf(const Mesh& shape) {
  if (shape.id != treeMeshId_ || shape.positions.size() != treeVertexCount_ ||
      shape.indices.size() != treeIndexCount_) {
    tree_.Build(shape);
    treeMeshId_ = shape.id;
    treeVertexCount_ = shape.positions.size();
    treeIndexCount_ = shape.indices.size();
  }
  return tree_;
}

bool MeshCollider::Raycast(const Ray& ray, const float maxDistance, RaycastHit& hit) {
  const Mesh* shape = collisionMesh();
  if (!shape || shape->indices.size() < 3) return false;
  LocalRay local;
  if (!local.Set(transform(), ray)) return false;
  MeshHit found;
  if (!TreeOf(*shape).Raycast(*shape, local.origin, local.direction, maxDistance, found))
    return false;
  hit.distance = found.distance;
  hit.point = ray.GetPoint(found.distance);
  hit.normal = local.WorldNormal(found.normal);
  hit.triangleIndex = found.triangle;
  hit.textureCoord = Vec2(0.0f);
  if (shape->uvs.size() == shape->positions.size()) {
    const uint32_t* corner = &shape->indices[static_cast<size_t>(found.triangle) * 3];
    hit.textureCoord = shape->uvs[corner[0]] * found.barycentric.x +
                       shape->uvs[corner[1]] * found.barycentric.y +
                       shape->uvs[corner[2]] * found.barycentric.z;
  }
  return true;
}

}  // namespace suntan
