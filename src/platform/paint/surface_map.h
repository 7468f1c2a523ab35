#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace suntan {

// A mesh seen from its texture: each triangle with its corners in object
// space and in texel units of a width x height texture, and a grid over
// object space that finds the triangles near a point quickly. This is what
// lets a brush measured on the surface find the texels it covers, whatever the
// texture layout.
class SurfaceMap {
 public:
  struct Triangle {
    Vec3 corner[3];  // object space
    Vec2 texel[3];   // uv times the texture size
  };

  SurfaceMap(const Mesh& mesh, int width, int height);
  // A map not built yet, which BuildUntil builds a time box at a time, for a
  // page with no worker to make it on: it stops once `until` has passed and
  // goes on at the next call (of the same mesh, unchanged meanwhile); true
  // once built. Each call gets some way on, however near `until`, and the
  // map made is exactly the one the constructor above makes.
  SurfaceMap(int width, int height);
  bool BuildUntil(const Mesh& mesh, std::chrono::steady_clock::time_point until);
  // The map of `mesh` for a width x height texture, kept with the mesh and
  // shared by every user; Prepare starts building it on a worker.
  static std::shared_ptr<const SurfaceMap> Of(const Mesh& mesh, int width, int height);
  static void Prepare(const Mesh& mesh, int width, int height);
  // How many maps have been built in this process.
  static uint64_t BuildCount();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }
  // The triangles whose bounds meet the box (object space), each once.
  void TrianglesNear(const Vec3& min, const Vec3& max, std::vector<uint32_t>& out) const;

  // The grid: cells along x, then y, then z, each a box of `cellSize` from
  // `origin`, holding the triangles whose bounds meet it in ascending order.
  Vec3 origin() const { return origin_; }
  Vec3 cellSize() const { return cellSize_; }
  int cells(const int axis) const { return cells_[axis]; }
  std::span<const uint32_t> CellTriangles(size_t cell) const;

 private:
  int CellOf(float value, int axis) const;
  template <class Visit>
  void ForEachCellOf(uint32_t triangle, Visit&& visit) const;

  // Where a build stopped: which pass, and how far into it.
  struct Progress {
    int pass = 0;
    size_t next = 0;
    Vec3 low{0.0f};
    Vec3 high{0.0f};
    std::vector<uint32_t> place;  // per cell, where its next triangle goes
  };
  bool Pass(const Mesh& mesh);

  int width_;
  int height_;
  std::unique_ptr<Progress> progress_ = std::make_unique<Progress>();
  std::vector<Triangle> triangles_;
  std::vector<Vec3> boundsMin_;
  std::vector<Vec3> boundsMax_;
  Vec3 origin_{0.0f};
  Vec3 cellSize_{1.0f};
  int cells_[3] = {1, 1, 1};
  std::vector<uint32_t> cellStart_;  // per cell, into cellTriangles_; one extra at the end
  std::vector<uint32_t> cellTriangles_;
};

}  // namespace suntan
