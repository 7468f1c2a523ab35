#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace suntan {

struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaPositions;  // one per vertex
  std::vector<Vec3> deltaNormals;    // one per vertex, or empty
};

struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  // Corner i of 8: bit 0 picks max.x, bit 1 max.y, bit 2 max.z.
  Vec3 corner(const int i) const {
    return {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
  }
};

// The box around the points; an empty list gives the box at the origin.
Bounds BoundsOf(const std::vector<Vec3>& positions);

// Every number of a mesh that the game reads, once unpacked: positions,
// normals and blend-shape deltas within kMaxMeshCoordinate, texture
// coordinates within kMaxTextureCoordinate (a texel is found by scaling one
// by the texture's size into an int), all of them finite. What is wrong, or
// empty when the mesh keeps to it.
inline constexpr float kMaxMeshCoordinate = 1e5f;
inline constexpr float kMaxTextureCoordinate = 1024.0f;
struct Mesh;
std::string MeshGeometryProblem(const Mesh& mesh);

// What is worked out from a mesh's geometry once and kept with it (a tree for
// ray casts, a map from the surface to texels), so that every level and every
// component using the mesh shares one. An entry can be started on a worker
// thread while the level loads and is waited for, if still running, by its
// first user. Entries name the vertex and triangle counts they were made
// from; a mesh edited to other counts gets new ones. A copied mesh starts
// with none: it may be edited afterwards.
class MeshDerivedData {
 public:
  using Build = std::function<std::shared_ptr<const void>()>;
  using Until = std::chrono::steady_clock::time_point;
  // A build that stops at `until` and goes on from there when called again:
  // null until it is done. Each call does some work, however near `until`.
  using Steps = std::function<std::shared_ptr<const void>(Until until)>;
  // Makes a build's steps afresh, each with its own progress: what a mesh
  // filled anew in place (Renew) builds again from the start.
  using MakeSteps = std::function<Steps()>;

  MeshDerivedData() = default;
  MeshDerivedData(const MeshDerivedData&) {}
  MeshDerivedData& operator=(const MeshDerivedData&) { return *this; }
  ~MeshDerivedData();

  // The entry under `key`, built now when there is none.
  std::shared_ptr<const void> Get(const std::string& key, size_t vertices, size_t indices,
                                  const Build& build);
  // Starts building the entry under `key` on a worker when there is none.
  // Where builds are held back, it is only noted instead: built by
  // BuildOneHeldBack() or by its first user, whichever comes first.
  void Prepare(const std::string& key, size_t vertices, size_t indices, Build build);
  // As Prepare; held back, it is built a time box at a time.
  void PrepareInSteps(const std::string& key, size_t vertices, size_t indices, MakeSteps make);
  bool Has(const std::string& key, size_t vertices, size_t indices) const;
  // Started on a worker, or held back, and not done yet: Get() would wait
  // for it (or make it).
  bool Building(const std::string& key, size_t vertices, size_t indices) const;
  void Forget(const std::string& key);
  // The mesh was filled anew in place (a late file come in for its stand-in):
  // every entry prepared for other counts is prepared again for these.
  void Renew(size_t vertices, size_t indices);

  // A build with no worker to run it (the browser's build has no threads)
  // would hold the frame that loads the mesh, the level's first. Held back,
  // each one waits for a moment of its own between frames. On by default
  // where there are no threads; tests turn it on elsewhere.
  static void HoldBackBuilds(bool hold);
  // Builds the oldest entry held back that nobody has used yet, of a mesh
  // that still exists, until `budget` has gone by (one built in steps goes
  // on from there at the next call); false when there is none.
  static bool BuildOneHeldBack(
      std::chrono::steady_clock::duration budget = std::chrono::steady_clock::duration::max());

 private:
  struct Entry {
    std::string key;
    size_t vertices = 0;
    size_t indices = 0;
    std::shared_future<std::shared_ptr<const void>> value;
    Steps heldBack;      // held back, not built yet: no value meanwhile
    MakeSteps prepared;  // what Prepare was given, for Renew
  };
  Entry* Find(const std::string& key, size_t vertices, size_t indices);
  // Runs the held-back entry's steps until `until`; true once it is made.
  bool Step(const std::string& key, size_t vertices, size_t indices, Until until);

  std::vector<Entry> entries_;
};

// Shared geometry: many renderers may draw one mesh. Blend-shape weights live
// on the renderer, 0..100 each.
struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // one per vertex
  std::vector<Vec2> uvs;          // one per vertex, or empty
  std::vector<uint32_t> indices;  // triangles, three per face, clockwise front faces
  // Fewer triangles over the same vertices, for the GPU's draw alone (a dense
  // mesh costs a software rasteriser a pixel block per triangle); empty draws
  // `indices`. Everything else that reads the surface uses `indices`.
  std::vector<uint32_t> drawIndices;
  std::vector<BlendShape> blendShapes;
  uint64_t id = 0;  // unique per mesh, for caches that key on it
  mutable MeshDerivedData derived;

  template <class T>
  std::shared_ptr<const T> Derived(const std::string& key,
                                   const std::function<std::shared_ptr<const T>()>& build) const {
    return std::static_pointer_cast<const T>(
        derived.Get(key, positions.size(), indices.size(), [&build] { return build(); }));
  }
  // The same, for a build that can stop at a time and go on (see Steps):
  // `make` gives the steps of one whole build, with their own progress.
  template <class T>
  void PrepareDerivedInSteps(
      const std::string& key,
      std::function<std::function<std::shared_ptr<const T>(MeshDerivedData::Until)>()> make) const {
    derived.PrepareInSteps(key, positions.size(), indices.size(),
                           [make = std::move(make)]() -> MeshDerivedData::Steps {
                             return [steps = make()](const MeshDerivedData::Until until) {
                               return std::shared_ptr<const void>(steps(until));
                             };
                           });
  }
  template <class T>
  void PrepareDerived(const std::string& key,
                      std::function<std::shared_ptr<const T>()> build) const {
    derived.Prepare(key, positions.size(), indices.size(),
                    [build = std::move(build)] { return std::shared_ptr<const void>(build()); });
  }

  Mesh();
  size_t vertex_count() const { return positions.size(); }
  size_t triangle_count() const { return indices.size() / 3; }
  int BlendShapeIndex(const std::string& shapeName) const;  // -1 when absent
  Bounds ComputeBounds() const;
  void RecalculateNormals();

  // Positions and normals with the given weights (0..100) applied.
  void Morph(const std::vector<float>& weights, std::vector<Vec3>& outPositions,
             std::vector<Vec3>& outNormals) const;

  // Simple shapes, centred on the origin, for tests and placeholder content.
  static Mesh Quad(float width, float height);  // in the XY plane, facing -Z
  static Mesh Box(const Vec3& size);
  static Mesh Sphere(float radius, int segments, int rings);
};

}  // namespace suntan
