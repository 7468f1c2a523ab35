#pragma once

#include <memory>

#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/triangle_tree.h"
#include "platform/render/mesh.h"

namespace suntan {

// The triangles of a mesh, placed with the object's world transform. Without
// a mesh of its own it takes the mesh of the object's renderer (for a
// skinned renderer, the mesh as authored, with no blend shapes applied).
// Only front faces are hit. The triangles are sorted into a tree on the
// first cast; a mesh whose vertices or triangles are edited in place is
// sorted again when their counts change, or after Refresh().
class MeshCollider : public Collider {
 public:
  std::shared_ptr<Mesh> mesh;

  const Mesh* collisionMesh() const;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) override;
  void Refresh() { treeMeshId_ = 0; }

  static void Bind(TypeBuilder<MeshCollider>& b) {
    b.Extends<Collider>();
    SUNTAN_FIELD(b, mesh);
  }

 private:
  const TriangleTree& TreeOf(const Mesh& shape);

  uint64_t treeMeshId_ = 0;  // the mesh `tree_` was built for
  size_t treeVertexCount_ = 0;
  size_t treeIndexCount_ = 0;
  TriangleTree tree_;
};

}  // namespace suntan
