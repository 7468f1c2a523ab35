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

namespace {

const std::string kTreeKey = "triangle tree";

std::function<std::shared_ptr<const TriangleTree>()> TreeBuilder(const Mesh& shape) {
  // The mesh is captured by reference, so it has to outlive the builder.
  return [&shape] {
    auto tree = std::make_shared<TriangleTree>();
    tree->Build(shape);
    return std::shared_ptr<const TriangleTree>(std::move(tree));
  };
}

}  // namespace

const std::string& MeshCollider::TreeKey() {
  return kTreeKey;
}

void MeshCollider::Awake() {
  if (const Mesh* shape = collisionMesh(); shape && shape->indices.size() >= 3) {
    // Where it is held back (the page), it is built a time box a frame.
    shape->PrepareDerivedInSteps<TriangleTree>(kTreeKey, [shape] {
      auto tree = std::make_shared<TriangleTree>();
      return
          [shape, tree](const MeshDerivedData::Until until) -> std::shared_ptr<const TriangleTree> {
            if (!tree->BuildUntil(*shape, until)) return nullptr;
            return tree;
          };
    });
  }
}

void MeshCollider::Refresh() {
  if (const Mesh* shape = collisionMesh()) shape->derived.Forget(kTreeKey);
  tree_.reset();
}

const TriangleTree* MeshCollider::TreeOf(const Mesh& shape) {
  // Asked each cast: the mesh keeps its tree as long as its counts hold.
  if (!tree_ || treeMesh_ != &shape || treeMeshId_ != shape.id ||
      !shape.derived.Has(kTreeKey, shape.positions.size(), shape.indices.size())) {
    // A cast never waits for the worker (the first touch, while a new body's
    // tree is still being built): it looks at every triangle instead, and
    // finds the same.
    if (shape.derived.Building(kTreeKey, shape.positions.size(), shape.indices.size()))
      return nullptr;
    tree_ = shape.Derived<TriangleTree>(kTreeKey, TreeBuilder(shape));
    treeMesh_ = &shape;
    treeMeshId_ = shape.id;
  }
  return tree_.get();
}

bool MeshCollider::Raycast(const Ray& ray, const float maxDistance, RaycastHit& hit) {
  const Mesh* shape = collisionMesh();
  if (!shape || shape->indices.size() < 3) return false;
  LocalRay local;
  if (!local.Set(transform(), ray)) return false;
  MeshHit found;
  const TriangleTree* tree = TreeOf(*shape);
  const bool met =
      tree ? tree->Raycast(*shape, local.origin, local.direction, maxDistance, found)
           : RaycastEveryTriangle(*shape, local.origin, local.direction, maxDistance, found);
  if (!met) return false;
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
