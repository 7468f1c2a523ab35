#include "platform/physics/triangle_tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/physics/collider.h"

namespace suntan {
namespace {

constexpr uint32_t kLeafSize = 4;

// Atomic because trees can be built on worker threads at the same time.
std::atomic<uint64_t> builds{0};

bool Corners(const Mesh& mesh, const size_t triangle, uint32_t& a, uint32_t& b, uint32_t& c) {
  a = mesh.indices[triangle * 3];
  b = mesh.indices[triangle * 3 + 1];
  c = mesh.indices[triangle * 3 + 2];
  const size_t n = mesh.positions.size();
  // The outputs are filled in either way, but they may index positions only when this returns
  // true.
  return a < n && b < n && c < n;
}

void Grow(Bounds& box, const Vec3& p) {
  box.min = glm::min(box.min, p);
  box.max = glm::max(box.max, p);
}

// An inside-out box, so the first point given to Grow becomes both its minimum and its maximum.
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
  // A triangle without area has a zero normal and is turned away here too.
  if (glm::dot(front, direction) >= 0.0f) return false;
  // Möller-Trumbore.
  const Vec3 p = glm::cross(direction, ac);
  // This equals minus the dot product of front and direction, so after the test above it is
  // positive up to rounding. Values too small to divide by are refused next.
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
  // For corners (0,0,0), (0,1,0), (1,0,0) and a ray from (0.25,0.5,-2) along +Z, u is 0.5, v is
  // 0.25 and the distance 2, which gives the weights (0.25, 0.5, 0.25).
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
  progress_.reset();
  built_ = false;
  BuildUntil(mesh, std::chrono::steady_clock::time_point::max());
}

void TriangleTree::Start(const Mesh& mesh) {
  ++builds;
  nodes_.clear();
  triangles_.clear();
  progress_ = std::make_unique<Progress>();
  const size_t count = mesh.indices.size() / 3;
  std::vector<Item>& items = progress_->items;
  items.reserve(count);
  for (size_t t = 0; t < count; ++t) {
    uint32_t a, b, c;
    if (!Corners(mesh, t, a, b, c)) continue;
    items.push_back({(mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.0f,
                     static_cast<uint32_t>(t)});
  }
  if (items.empty()) return;
  nodes_.reserve(2 * items.size() / kLeafSize + 1);
  progress_->pending.push_back({0, static_cast<uint32_t>(items.size()), UINT32_MAX});
}

bool TriangleTree::BuildUntil(const Mesh& mesh, const std::chrono::steady_clock::time_point until) {
  if (built_) return true;
  if (!progress_) Start(mesh);
  // Groups come off the back, the first half last in: the nodes are laid
  // out depth first, each inner node followed by its first child's nodes,
  // as a recursive build would. A clock read per few groups: the groups
  // near the leaves take a microsecond.
  std::vector<Pending>& pending = progress_->pending;
  int sinceClock = 0;
  while (!pending.empty()) {
    const Pending group = pending.back();
    pending.pop_back();
    MakeNode(group, mesh);
    if (++sinceClock >= 32 && !pending.empty()) {
      sinceClock = 0;
      if (std::chrono::steady_clock::now() >= until) return false;
    }
  }
  Finish();
  return true;
}

void TriangleTree::MakeNode(const Pending& group, const Mesh& mesh) {
  std::vector<Item>& items = progress_->items;
  const uint32_t first = group.first, count = group.count;
  const auto index = static_cast<uint32_t>(nodes_.size());
  nodes_.emplace_back();
  if (group.parent != UINT32_MAX) nodes_[group.parent].first = index;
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
    return;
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
  nodes_[index].count = 0;
  progress_->pending.push_back({first + half, count - half, index});
  progress_->pending.push_back({first, half, UINT32_MAX});
}

void TriangleTree::Finish() {
  // Every child comes after its parent, so from the back each inner node's
  // children are done before it: its box is theirs together.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    if (node.count > 0) continue;
    Bounds box = nodes_[i + 1].box;
    Grow(box, nodes_[node.first].box.min);
    Grow(box, nodes_[node.first].box.max);
    node.box = box;
  }
  triangles_.reserve(progress_->items.size());
  for (const Item& item : progress_->items) triangles_.push_back(item.triangle);
  progress_.reset();
  built_ = true;
}

bool TriangleTree::SameAs(const TriangleTree& other) const {
  if (triangles_ != other.triangles_ || nodes_.size() != other.nodes_.size()) return false;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& l = nodes_[i];
    const Node& r = other.nodes_[i];
    if (l.box.min != r.box.min || l.box.max != r.box.max || l.first != r.first ||
        l.count != r.count)
      return false;
  }
  return true;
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
