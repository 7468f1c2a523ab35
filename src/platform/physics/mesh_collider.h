#pragma once

#include <memory>
#include <string>

#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/triangle_tree.h"
#include "platform/render/mesh.h"

namespace suntan {

// The triangles of a mesh, placed with the object's world transform. Without
// a mesh of its own it takes the mesh of the object's renderer (for a
// skinned renderer, the mesh as authored, with no blend shapes applied).
// Only front faces are hit. The triangles are sorted into a tree kept with
// the mesh and shared by every collider on it: started on a worker when the
// collider is created (where builds are held back, built a time box at a
// time); a cast while it is still being built looks at every triangle
// instead of waiting for it, and finds the same. A
// mesh whose vertices or triangles are edited in place is sorted again when
// their counts change, or after Refresh().
class MeshCollider : public Collider {
 public:
  std::shared_ptr<Mesh> mesh;

  const Mesh* collisionMesh() const;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) override;
  void Refresh();
  void Awake() override;
  // The name the mesh keeps its tree under (MeshDerivedData).
  static const std::string& TreeKey();

  static void Bind(TypeBuilder<MeshCollider>& b) {
    b.Extends<Collider>();
    SUNTAN_FIELD(b, mesh);
  }

 private:
  // Null while the tree is being built on a worker.
  const TriangleTree* TreeOf(const Mesh& shape);

  std::shared_ptr<const TriangleTree> tree_;
  const Mesh* treeMesh_ = nullptr;  // the mesh `tree_` belongs to
  uint64_t treeMeshId_ = 0;
};

}  // namespace suntan
