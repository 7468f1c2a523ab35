#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace suntan {

// Where a ray met a mesh, in the mesh's own space.
struct MeshHit {
  float distance = 0.0f;
  int triangle = -1;
  Vec3 barycentric{0.0f};  // weights of the triangle's three corners
  Vec3 normal{0.0f};       // the face's front normal, not unit length
};

// A ray against one triangle; only its front face (clockwise, left-handed)
// is hit, at most `maxDistance` along the ray.
bool RaycastTriangle(const Mesh& mesh, size_t triangle, const Vec3& origin, const Vec3& direction,
                     float maxDistance, MeshHit& hit);

// The nearest front face along the ray, no farther than `maxDistance`, found
// by looking at every triangle: what a tree finds, for a mesh whose tree is
// not built yet. Of faces met at the same distance (a ray through a shared
// edge), the first in the mesh, as with a tree.
bool RaycastEveryTriangle(const Mesh& mesh, const Vec3& origin, const Vec3& direction,
                          float maxDistance, MeshHit& hit);

// Boxes around ever smaller groups of a mesh's triangles, so that a ray looks
// at the few triangles near its path instead of all of them. Built once per
// mesh; the mesh must not change afterwards (build again if it does).
class TriangleTree {
 public:
  void Build(const Mesh& mesh);
  // The same build a time box at a time, for a page with no worker to make
  // it on: it stops once `until` has passed and goes on at the next call
  // (of the same mesh, unchanged meanwhile); true once the tree is built.
  // Each call gets some way on, however near `until`. The tree made is
  // exactly the one Build makes.
  bool BuildUntil(const Mesh& mesh, std::chrono::steady_clock::time_point until);
  // Same nodes and triangles in the same order.
  bool SameAs(const TriangleTree& other) const;
  // How many trees have been built in this process.
  static uint64_t BuildCount();
  bool empty() const { return nodes_.empty(); }
  const Bounds& bounds() const { return nodes_.front().box; }

  // The nearest front face along the ray, no farther than `maxDistance`; of
  // faces met at the same distance, the first in the mesh.
  bool Raycast(const Mesh& mesh, const Vec3& origin, const Vec3& direction, float maxDistance,
               MeshHit& hit) const;

 private:
  struct Node {
    Bounds box;
    uint32_t first = 0;  // leaf: first entry in triangles_; inner: the second child
    uint32_t count = 0;  // leaf: number of triangles; inner: 0 (the first child follows)
  };
  struct Item {
    Vec3 centre;
    uint32_t triangle = 0;
  };
  // A group still to be made into a node: its items, and the inner node
  // whose second child it is (none for the first child, which follows its
  // parent).
  struct Pending {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t parent = UINT32_MAX;
  };
  struct Progress {
    std::vector<Item> items;
    std::vector<Pending> pending;
  };
  void Start(const Mesh& mesh);
  void MakeNode(const Pending& group, const Mesh& mesh);
  void Finish();

  std::vector<Node> nodes_;
  std::vector<uint32_t> triangles_;
  std::unique_ptr<Progress> progress_;  // a build begun and not done
  bool built_ = false;
};

}  // namespace suntan
