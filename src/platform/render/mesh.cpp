/*
 * Keeps the data worked out from a mesh under string keys, and makes, changes and checks mesh
 * geometry. A kept value belongs to the vertex and index counts it was asked for with; other
 * counts under the same key drop it. Preparing a value starts it on a worker thread or, when
 * builds are held back, leaves its steps in the entry and queues the owner in a process-wide list.
 * Reading a value waits for the worker, finishes the held-back steps, or builds it on the spot.
 * Steps run with no lock held and may add entries, so an entry is looked up again after each run.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "platform/core/threads.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace suntan {
namespace {
// Atomic, so meshes made on different threads at once still get different ids. Counting starts at
// 1.
uint64_t NextMeshId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// A build ahead of need runs at the lowest priority: on a machine of two
// cores it would otherwise take a core from the first frames (the main
// thread and the software rasteriser's threads) for what is first read at
// the first touch. One that is waited for runs anyway, as the waiter sleeps.
void YieldToTheFrame() {
#if defined(__linux__)
  // Linux keeps the nice value per thread, so passing the thread's own id lowers this worker alone
  // and not the whole process; 19 is the weakest priority. A failure is ignored, as the build is
  // then merely less polite.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
}

// Held back by default where there are no threads (see HoldBackBuilds).
bool holdBack = !kHasThreads;
// The meshes with entries held back, oldest first. A mesh leaves the list
// when it goes, so that a build never reads a mesh that is gone.
std::mutex heldBackLock;
// Plain pointers that own nothing; an object is listed at most once, however many entries it holds
// back.
std::vector<MeshDerivedData*> heldBack;

// A future that is ready from the start, so that an entry reads the same whether its value was
// built on the spot or by a worker.
std::shared_future<std::shared_ptr<const void>> Made(std::shared_ptr<const void> value) {
  std::promise<std::shared_ptr<const void>> made;
  made.set_value(std::move(value));
  return made.get_future().share();
}

}  // namespace

Mesh::Mesh() : id(NextMeshId()) {}

// A match on the key with other counts is out of date: its value and steps are dropped, but the
// entry stays, because Renew still needs its `prepared`. An entry made for 24 vertices and asked
// for with 30 is emptied, and the caller then adds a second one for 30. The pointer returned holds
// only until an entry is added.
MeshDerivedData::Entry* MeshDerivedData::Find(const std::string& key, const size_t vertices,
                                              const size_t indices) {
  for (Entry& entry : entries_)
    if (entry.key == key) {
      if (entry.vertices == vertices && entry.indices == indices) return &entry;
      // Letting go of the last reference to a running std::async result waits for that build to
      // end.
      entry.value = {};
      entry.heldBack = nullptr;
    }
  return nullptr;
}

// Changes nothing, unlike Find, so out-of-date entries stay as they are. A build still running or
// held back counts as there; an entry that Forget has emptied does not.
bool MeshDerivedData::Has(const std::string& key, const size_t vertices,
                          const size_t indices) const {
  for (const Entry& entry : entries_)
    if (entry.key == key && entry.vertices == vertices && entry.indices == indices &&
        (entry.value.valid() || entry.heldBack))
      return true;
  return false;
}

bool MeshDerivedData::Building(const std::string& key, const size_t vertices,
                               const size_t indices) const {
  for (const Entry& entry : entries_)
    if (entry.key == key && entry.vertices == vertices && entry.indices == indices &&
        (entry.value.valid() || entry.heldBack)) {
      if (entry.heldBack) return true;
      // A wait of zero seconds only asks for the state and never blocks.
      return entry.value.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }
  return false;
}

// Empties the entries of this key whatever their counts, but keeps `prepared`, so a later Renew
// with other counts can start the build again.
void MeshDerivedData::Forget(const std::string& key) {
  for (Entry& entry : entries_)
    if (entry.key == key) {
      entry.value = {};
      entry.heldBack = nullptr;
    }
}

std::shared_ptr<const void> MeshDerivedData::Get(const std::string& key, const size_t vertices,
                                                 const size_t indices, const Build& build) {
  Entry* entry = Find(key, vertices, indices);
  if (entry && entry->value.valid()) return entry->value.get();
  if (entry && entry->heldBack) {
    // No time limit, so that the held-back build finishes within this one call.
    Step(key, vertices, indices, Until::max());
    entry = Find(key, vertices, indices);
    if (entry && entry->value.valid()) return entry->value.get();
  }
  std::shared_ptr<const void> value = build();
  entry = Find(key, vertices, indices);  // the build may have added entries
  if (!entry) entry = &entries_.emplace_back(Entry{key, vertices, indices, {}, nullptr, nullptr});
  entry->value = Made(std::move(value));
  return entry->value.get();
}

// True only when this call finished the value; false both when steps remain and when nothing was
// held back. While the steps run, the entry has neither value nor steps, so Has does not count it.
bool MeshDerivedData::Step(const std::string& key, const size_t vertices, const size_t indices,
                           const Until until) {
  Entry* entry = Find(key, vertices, indices);
  if (!entry || !entry->heldBack) return false;
  // Called outside the entry: a step may prepare entries of its own, which
  // moves the entries about.
  Steps steps = std::move(entry->heldBack);
  entry->heldBack = nullptr;
  std::shared_ptr<const void> value = steps(until);
  entry = Find(key, vertices, indices);
  if (!entry) entry = &entries_.emplace_back(Entry{key, vertices, indices, {}, nullptr, nullptr});
  // A null result means the time ran out first, so the steps go back into the entry, with the
  // progress they carry, for the next call.
  if (value) {
    entry->value = Made(std::move(value));
    entry->heldBack = nullptr;
    return true;
  }
  entry->heldBack = std::move(steps);
  return false;
}

MeshDerivedData::~MeshDerivedData() {
  const std::lock_guard<std::mutex> lock(heldBackLock);
  std::erase(heldBack, this);
}

// Decides for later Prepare calls only; entries already held back stay so until they are stepped
// or read.
void MeshDerivedData::HoldBackBuilds(const bool hold) {
  holdBack = hold;
}

// Wraps the whole build as a single step that ignores the time limit, so a held-back one runs to
// its end in one go. The inner function copies `build` rather than moving it, because Renew may
// ask for the steps again.
void MeshDerivedData::Prepare(const std::string& key, const size_t vertices, const size_t indices,
                              Build build) {
  PrepareInSteps(key, vertices, indices, [build = std::move(build)]() -> Steps {
    return [build](Until) { return build(); };
  });
}

void MeshDerivedData::PrepareInSteps(const std::string& key, const size_t vertices,
                                     const size_t indices, MakeSteps make) {
  Entry* entry = Find(key, vertices, indices);
  if (entry && (entry->value.valid() || entry->heldBack)) return;
  if (!entry) entry = &entries_.emplace_back(Entry{key, vertices, indices, {}, nullptr, nullptr});
  // The steps are made on the calling thread, even when a worker then runs them.
  Steps steps = make();
  entry->prepared = std::move(make);
  if (holdBack) {
    entry->heldBack = std::move(steps);
    const std::lock_guard<std::mutex> lock(heldBackLock);
    if (std::find(heldBack.begin(), heldBack.end(), this) == heldBack.end())
      heldBack.push_back(this);
    return;
  }
  if constexpr (!kHasThreads) {
    entry->value = Made(steps(Until::max()));
  } else {
    // From here the worker may be reading whatever the steps refer to, so that must stay unchanged
    // until the value is ready.
    entry->value = std::async(std::launch::async, [steps = std::move(steps)] {
                     YieldToTheFrame();
                     return steps(Until::max());
                   }).share();
  }
}

void MeshDerivedData::Renew(const size_t vertices, const size_t indices) {
  // Collected first and prepared afterwards, since preparing adds entries and would upset the loop
  // over them. A key may come up twice, once for each older count; the second time PrepareInSteps
  // finds the new entry and returns.
  std::vector<std::pair<std::string, MakeSteps>> again;
  for (const Entry& entry : entries_)
    if (entry.prepared && (entry.vertices != vertices || entry.indices != indices))
      again.emplace_back(entry.key, entry.prepared);
  for (auto& [key, make] : again) PrepareInSteps(key, vertices, indices, std::move(make));
}

// True when a step was run, even if it did not finish its value; false once nothing is held back.
// An unfinished build keeps its place at the front, so the next call goes on with it.
bool MeshDerivedData::BuildOneHeldBack(const std::chrono::steady_clock::duration budget) {
  const auto now = std::chrono::steady_clock::now();
  // Adding a very large budget to the present time would overflow, so it is capped at the latest
  // time there is.
  const Until until = budget >= Until::max() - now ? Until::max() : now + budget;
  std::unique_lock<std::mutex> lock(heldBackLock);
  while (!heldBack.empty()) {
    MeshDerivedData* const data = heldBack.front();
    const auto entry = std::find_if(data->entries_.begin(), data->entries_.end(),
                                    [](const Entry& e) { return e.heldBack != nullptr; });
    // Its builds were finished or dropped by other means, such as Get, so the object leaves the
    // list here.
    if (entry == data->entries_.end()) {
      heldBack.erase(heldBack.begin());
      continue;
    }
    // Copies, because the step may move the entries while it runs.
    const std::string key = entry->key;
    const size_t vertices = entry->vertices, indices = entry->indices;
    // Outside the lock: a build may prepare entries of its own.
    lock.unlock();
    data->Step(key, vertices, indices, until);
    return true;
  }
  return false;
}

int Mesh::BlendShapeIndex(const std::string& shapeName) const {
  for (size_t i = 0; i < blendShapes.size(); ++i)
    if (blendShapes[i].name == shapeName) return static_cast<int>(i);
  return -1;
}

Bounds BoundsOf(const std::vector<Vec3>& positions) {
  Bounds b;
  if (positions.empty()) return b;
  // Starts from the first point and not from the default box, which would otherwise pull its own
  // corners into the result.
  b.min = b.max = positions[0];
  for (const Vec3& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

// Covers the unmorphed positions only; blend shapes can move vertices outside it.
Bounds Mesh::ComputeBounds() const {
  return BoundsOf(positions);
}

// Each triangle adds its cross product unscaled, and as that is twice its area long, larger faces
// weigh more at a shared vertex. For a Quad of width 2 and height 3 the first triangle gives (0,
// 0, -6), which becomes (0, 0, -1). A vertex with no triangle, or whose faces cancel out, gets
// straight up instead of a division by zero.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3& a = positions[indices[i]];
    const Vec3& b = positions[indices[i + 1]];
    const Vec3& c = positions[indices[i + 2]];
    // Clockwise front faces in a left-handed frame.
    const Vec3 n = glm::cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
  }
  for (Vec3& n : normals) {
    const float length = glm::length(n);
    n = length > 0 ? n / length : Vec3(0, 1, 0);
  }
}

// Starts from the mesh's own arrays on each call, so weights never pile up from one call to the
// next. Shapes add together: weights of 25 and 50 add a quarter of the first move and half of the
// second. Values outside 0 to 100 are clamped, and shapes beyond the end of `weights` count as 0.
void Mesh::Morph(const std::vector<float>& weights, std::vector<Vec3>& outPositions,
                 std::vector<Vec3>& outNormals) const {
  outPositions = positions;
  outNormals = normals;
  const size_t shapes = std::min(weights.size(), blendShapes.size());
  bool normalsChanged = false;
  for (size_t s = 0; s < shapes; ++s) {
    const float w = std::clamp(weights[s], 0.0f, 100.0f) / 100.0f;
    if (w == 0.0f) continue;
    const BlendShape& shape = blendShapes[s];
    const size_t n = std::min(shape.deltaPositions.size(), outPositions.size());
    for (size_t i = 0; i < n; ++i) outPositions[i] += shape.deltaPositions[i] * w;
    const size_t m = std::min(shape.deltaNormals.size(), outNormals.size());
    for (size_t i = 0; i < m; ++i) outNormals[i] += shape.deltaNormals[i] * w;
    normalsChanged = normalsChanged || m > 0;
  }
  // Unit normals plus moves are no longer unit length. Without any such move the mesh's normals
  // are passed on untouched.
  if (normalsChanged) {
    for (Vec3& n : outNormals) {
      const float length = glm::length(n);
      if (length > 0) n /= length;
    }
  }
}

// Centred on the origin in the XY plane and facing -Z, towards a viewer who looks along +Z.
Mesh Mesh::Quad(float width, float height) {
  Mesh m;
  m.name = "Quad";
  const float hx = width * 0.5f, hy = height * 0.5f;
  m.positions = {{-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}};
  m.normals.assign(4, Vec3(0, 0, -1));
  m.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// Gives 24 vertices and 36 indices: faces share no corners, so each keeps its flat normal and a
// full 0 to 1 texture square.
Mesh Mesh::Box(const Vec3& size) {
  Mesh m;
  m.name = "Box";
  const Vec3 h = size * 0.5f;
  // Each face: normal, and two axes (u, v) with u x v = n pointing out as seen
  // in a left-handed frame, so the four corners run clockwise seen from outside.
  const Vec3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const auto& f : faces) {
    const Vec3 n = f[0], u = f[1], v = f[2];
    const auto base = static_cast<uint32_t>(m.positions.size());
    const Vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const Vec2& c : corners) {
      // The sum is a corner of a cube from -1 to 1, scaled on each axis by the half size. For size
      // (2, 4, 6) the first corner is (-1, -1, -1) times (1, 2, 3), so (-1, -2, -3).
      m.positions.push_back((n + u * c.x + v * c.y) * h);
      m.normals.push_back(n);
      m.uvs.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
    }
    for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
  }
  return m;
}

// Rows run from the bottom pole (v = 0) to the top. Each row repeats its first point at u = 1, so
// the texture meets itself at the seam without running backwards. Both counts are divisors and
// must be at least 1; 4 segments and 2 rings give 15 vertices and 48 indices.
Mesh Mesh::Sphere(float radius, int segments, int rings) {
  Mesh m;
  m.name = "Sphere";
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float phi = v * kPi;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      const float theta = u * 2.0f * kPi;
      const Vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                   std::sin(phi) * std::sin(theta));
      m.positions.push_back(n * radius);
      m.normals.push_back(n);
      m.uvs.push_back({u, v});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // With 4 segments a row has 5 vertices, so ring 1, segment 2 gives a = 7, b = 12, c = 13, d
      // = 8. At the poles one triangle of each pair shrinks to practically no area.
      const uint32_t a = r * row + s, b = a + row, c = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
  }
  return m;
}

namespace {

// The limit itself is still inside; NaN and the infinities are not.
bool Within(const float value, const float limit) {
  return std::isfinite(value) && std::fabs(value) <= limit;
}

bool Within(const Vec3& v, const float limit) {
  return Within(v.x, limit) && Within(v.y, limit) && Within(v.z, limit);
}

// Names only the first vertex that fails; an empty string means that all passed.
template <class V>
std::string FirstOutside(const std::vector<V>& values, const float limit, const std::string& what) {
  for (size_t i = 0; i < values.size(); ++i) {
    bool inside = false;
    if constexpr (std::is_same_v<V, Vec2>) {
      inside = Within(values[i].x, limit) && Within(values[i].y, limit);
    } else {
      inside = Within(values[i], limit);
    }
    if (!inside) {
      char bound[32];
      std::snprintf(bound, sizeof(bound), "%g", static_cast<double>(limit));
      return what + " of vertex " + std::to_string(i) + " is not a finite number within ±" + bound;
    }
  }
  return {};
}

}  // namespace

// Empty when every value is in range, else the first problem, in the order positions, normals,
// texture coordinates, then each blend shape. It looks at the numbers only, not at the indices or
// at whether the arrays match in length.
std::string MeshGeometryProblem(const Mesh& mesh) {
  const std::string at = "mesh '" + mesh.name + "': ";
  if (std::string p = FirstOutside(mesh.positions, kMaxMeshCoordinate, "the position"); !p.empty())
    return at + p;
  if (std::string p = FirstOutside(mesh.normals, kMaxMeshCoordinate, "the normal"); !p.empty())
    return at + p;
  if (std::string p = FirstOutside(mesh.uvs, kMaxTextureCoordinate, "the texture coordinate");
      !p.empty())
    return at + p;
  for (const BlendShape& shape : mesh.blendShapes) {
    const std::string of = "blend shape '" + shape.name + "': the ";
    if (std::string p = FirstOutside(shape.deltaPositions, kMaxMeshCoordinate, of + "move");
        !p.empty())
      return at + p;
    if (std::string p = FirstOutside(shape.deltaNormals, kMaxMeshCoordinate, of + "normal's move");
        !p.empty())
      return at + p;
  }
  return {};
}

}  // namespace suntan
