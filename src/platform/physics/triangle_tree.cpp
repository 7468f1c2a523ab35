#include "platform/physics/triangle_tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/physics/collider.h"

namespace suntan {
namespace {

constexpr uint32_t kLeafSize = 4;

std::atomic<uint64_t> builds{0};

bool Corners(const Mesh& mesh, const size_t triangle, uint32_t& a, uint32_t& b, uint32_t& c) {
  a = mesh.indices[triangle * 3];
  b = mesh.indices[triangle * 3 + 1];
  c = mesh.indices[triangle * 3 + 2];
  const size_t n = mesh.positions.size();
  return a < n && b < n && c < n;
}

void Grow(Bounds& box, const Vec3& p) {
  box.min = glm::min(box.min, p);
  box.max = glm::max(box.max, p);
}

Bounds Empty() {
  constexpr float kBig = std::numeric_limits<float>::max();
  return {Vec3(kBig), Vec3(-kBig)};
}

}  // namespace

bool RaycastTriangle(const Mesh& mesh, const size_t triangle, const Vec3& origin,
                     const Vec3& direction, const float maxDistance, MeshHit& hit) {
  uint32_t ia, ib, ic;
  if (!Corners(mesh, triangle, ia, ib, ic)) return false;
  const Vec3& a = mesh.positions[ia];
  const Vec3 ab = mesh.positions[ib] - a;
  const Vec3 ac = mesh.positions[ic] - a;
  // The front normal is ab x ac, and a ray meets the front when it runs
  // against it. Tested in mesh space, a mirroring transform keeps the same
  // side in front, as it does on screen.
  const Vec3 front = glm::cross(ab, ac);
  if (glm::dot(front, direction) >= 0.0f) return false;
  // Möller-Trumbore.
  const Vec3 p = glm::cross(direction, ac);
  const float det = glm::dot(ab, p);
  if (std::abs(det) < 1e-20f) return false;
  const float inverse = 1.0f / det;
  const Vec3 s = origin - a;
  const float u = glm::dot(s, p) * inverse;
  if (u < 0.0f || u > 1.0f) return false;
  const Vec3 q = glm::cross(s, ab);
  const float v = glm::dot(direction, q) * inverse;
  if (v < 0.0f || u + v > 1.0f) return false;
  const float distance = glm::dot(ac, q) * inverse;
  if (distance < 0.0f || distance > maxDistance) return false;
  hit.distance = distance;
  hit.triangle = static_cast<int>(triangle);
  hit.barycentric = Vec3(1.0f - u - v, u, v);
  hit.normal = front;
  return true;
}

namespace {

// Nearer wins; of two at one distance, the first in the mesh, so that the
// order the triangles are looked at in does not matter.
bool Better(const MeshHit& candidate, const MeshHit& best, const bool found) {
  return !found || candidate.distance < best.distance ||
         (candidate.distance == best.distance && candidate.triangle < best.triangle);
}

}  // namespace

bool RaycastEveryTriangle(const Mesh& mesh, const Vec3& origin, const Vec3& direction,
                          const float maxDistance, MeshHit& hit) {
  bool found = false;
  float best = maxDistance;
  for (size_t t = 0; t < mesh.triangle_count(); ++t) {
    MeshHit candidate;
    if (RaycastTriangle(mesh, t, origin, direction, best, candidate) &&
        Better(candidate, hit, found)) {
      best = candidate.distance;
      hit = candidate;
      found = true;
    }
  }
  return found;
}

uint64_t TriangleTree::BuildCount() {
  return builds.load();
}

void TriangleTree::Build(const Mesh& mesh) {
  ++builds;
  nodes_.clear();
  triangles_.clear();
  const size_t count = mesh.indices.size() / 3;
  std::vector<Item> items;
  items.reserve(count);
  for (size_t t = 0; t < count; ++t) {
    uint32_t a, b, c;
    if (!Corners(mesh, t, a, b, c)) continue;
    items.push_back({(mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.0f,
                     static_cast<uint32_t>(t)});
  }
  if (items.empty()) return;
  nodes_.reserve(2 * items.size() / kLeafSize + 1);
  BuildNode(items, 0, static_cast<uint32_t>(items.size()), mesh);
  triangles_.reserve(items.size());
  for (const Item& item : items) triangles_.push_back(item.triangle);
}

uint32_t TriangleTree::BuildNode(std::vector<Item>& items, const uint32_t first,
                                 const uint32_t count, const Mesh& mesh) {
  const auto index = static_cast<uint32_t>(nodes_.size());
  nodes_.emplace_back();
  Bounds centreBox = Empty();
  for (uint32_t i = first; i < first + count; ++i) Grow(centreBox, items[i].centre);
  const Vec3 spread = centreBox.max - centreBox.min;
  if (count <= kLeafSize || std::max({spread.x, spread.y, spread.z}) <= 0.0f) {
    Bounds box = Empty();
    for (uint32_t i = first; i < first + count; ++i) {
      uint32_t a, b, c;
      Corners(mesh, items[i].triangle, a, b, c);
      Grow(box, mesh.positions[a]);
      Grow(box, mesh.positions[b]);
      Grow(box, mesh.positions[c]);
    }
    nodes_[index].box = box;
    nodes_[index].first = first;
    nodes_[index].count = count;
    return index;
  }
  // Halve at the median centre along the widest axis, in place: a build of
  // a body's tens of thousands of triangles runs on the page's main thread.
  const int axis =
      spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
  const uint32_t half = count / 2;
  const auto begin = items.begin() + first;
  std::nth_element(begin, begin + half, begin + count, [axis](const Item& l, const Item& r) {
    return l.centre[axis] < r.centre[axis];
  });
  const uint32_t firstChild = BuildNode(items, first, half, mesh);
  const uint32_t second = BuildNode(items, first + half, count - half, mesh);
  // The box around every corner below is the two children's together.
  Bounds box = nodes_[firstChild].box;
  Grow(box, nodes_[second].box.min);
  Grow(box, nodes_[second].box.max);
  nodes_[index].box = box;
  nodes_[index].first = second;
  nodes_[index].count = 0;
  return index;
}

bool TriangleTree::Raycast(const Mesh& mesh, const Vec3& origin, const Vec3& direction,
                           const float maxDistance, MeshHit& hit) const {
  if (nodes_.empty()) return false;
  float best = maxDistance;
  bool found = false;
  uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    float enter, exit;
    int axis;
    if (!IntersectBox(origin, direction, node.box, enter, exit, axis) || enter > best) continue;
    if (node.count > 0) {
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        MeshHit candidate;
        if (RaycastTriangle(mesh, triangles_[i], origin, direction, best, candidate) &&
            Better(candidate, hit, found)) {
          best = candidate.distance;
          hit = candidate;
          found = true;
        }
      }
      continue;
    }
    // Halving splits keep the tree under 32 levels for any mesh that fits in
    // memory, and the stack never holds more than one entry per level plus one.
    const uint32_t firstChild = static_cast<uint32_t>(&node - nodes_.data()) + 1;
    stack[top++] = node.first;
    stack[top++] = firstChild;
  }
  return found;
}

}  // namespace suntan
