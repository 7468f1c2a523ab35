/*
 * Sorts a mesh's triangles into a uniform grid over object space, so that a box query looks at a
 * few cells instead of the whole mesh. The build is a chain of passes that Pass works through in
 * slices: collect triangles, measure bounds, count per cell, place into cells. BuildUntil drives
 * it, and progress_ holds the place between slices; once that is null, the map is done and no
 * longer changes. Queries do not look at progress_, so they belong after BuildUntil has returned
 * true.
 */
#include "platform/paint/surface_map.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

namespace suntan {
namespace {

// Cells per axis grow with the cube root of the triangle count, so a cell holds
// a handful of triangles on a closed surface.
int CellsPerAxis(const size_t triangleCount) {
  // 12 triangles give 2.29 * 1.5, cut to 3 cells per axis; the cap of 64 keeps the grid to 262,144
  // cells.
  const int cells = static_cast<int>(std::cbrt(static_cast<double>(triangleCount)) * 1.5);
  return std::clamp(cells, 1, 64);
}

// Atomic because maps can be built on a worker as well as on the calling thread.
std::atomic<uint64_t> builds{0};

// The size is part of the key because the stored texel corners are scaled by it: one mesh can keep
// a map per texture size.
std::string KeyOf(const int width, const int height) {
  return "surface map " + std::to_string(width) + "x" + std::to_string(height);
}

// The returned function holds the mesh by reference, so the mesh must outlive it.
std::function<std::shared_ptr<const SurfaceMap>()> Builder(const Mesh& mesh, const int width,
                                                           const int height) {
  return [&mesh, width, height] {
    return std::shared_ptr<const SurfaceMap>(std::make_shared<SurfaceMap>(mesh, width, height));
  };
}

// So many triangles between two looks at the clock.
constexpr size_t kStride = 1024;

}  // namespace

std::shared_ptr<const SurfaceMap> SurfaceMap::Of(const Mesh& mesh, const int width,
                                                 const int height) {
  return mesh.Derived<SurfaceMap>(KeyOf(width, height), Builder(mesh, width, height));
}

void SurfaceMap::Prepare(const Mesh& mesh, const int width, const int height) {
  // The outer function makes an empty map and the inner one, called again and again, carries it
  // on. The shared pointer keeps the half-built map between calls; null means more time is needed.
  mesh.PrepareDerivedInSteps<SurfaceMap>(KeyOf(width, height), [&mesh, width, height] {
    auto map = std::make_shared<SurfaceMap>(width, height);
    return [&mesh, map](const MeshDerivedData::Until until) -> std::shared_ptr<const SurfaceMap> {
      if (!map->BuildUntil(mesh, until)) return nullptr;
      return map;
    };
  });
}

uint64_t SurfaceMap::BuildCount() {
  return builds.load();
}

// Goes by the triangle's bounds, not its exact shape, so a slanted triangle is also listed in
// cells it never crosses. Counting and placing both use this walk and must see the same cells, or
// the places would run past their counts. With 3 cells per axis, x 1, y 2, z 1 is cell (1 * 3 + 2)
// * 3 + 1 = 16.
template <class Visit>
void SurfaceMap::ForEachCellOf(const uint32_t t, Visit&& visit) const {
  for (int z = CellOf(boundsMin_[t].z, 2); z <= CellOf(boundsMax_[t].z, 2); ++z)
    for (int y = CellOf(boundsMin_[t].y, 1); y <= CellOf(boundsMax_[t].y, 1); ++y)
      for (int x = CellOf(boundsMin_[t].x, 0); x <= CellOf(boundsMax_[t].x, 0); ++x)
        visit((static_cast<size_t>(z) * cells_[1] + y) * cells_[0] + x);
}

std::span<const uint32_t> SurfaceMap::CellTriangles(const size_t cell) const {
  // Also covers a map without triangles, whose cellStart_ stays empty.
  if (cell + 1 >= cellStart_.size()) return {};
  return {cellTriangles_.data() + cellStart_[cell], cellStart_[cell + 1] - cellStart_[cell]};
}

SurfaceMap::SurfaceMap(const int width, const int height) : width_(width), height_(height) {}

SurfaceMap::SurfaceMap(const Mesh& mesh, const int width, const int height)
    : SurfaceMap(width, height) {
  BuildUntil(mesh, std::chrono::steady_clock::time_point::max());
}

bool SurfaceMap::BuildUntil(const Mesh& mesh, const std::chrono::steady_clock::time_point until) {
  while (progress_) {
    if (Pass(mesh)) {
      progress_.reset();
      return true;
    }
    // Read after a slice, not before, so a call whose time has already passed still makes
    // progress.
    if (std::chrono::steady_clock::now() >= until) return false;
  }
  return true;
}

// Goes on with the pass under way for up to kStride triangles; true once
// the map is done.
bool SurfaceMap::Pass(const Mesh& mesh) {
  // `next` counts mesh indices in pass 0 and triangles in the later passes; each pass resets it
  // for the one after.
  Progress& at = *progress_;
  switch (at.pass) {
    case 0: {  // the triangles, with their corners and texels
      if (at.next == 0) {
        ++builds;
        triangles_.reserve(mesh.indices.size() / 3);
      }
      // Without one uv per vertex no triangle is taken, and the map ends up empty.
      const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
      const Vec2 scale(static_cast<float>(width_), static_cast<float>(height_));
      const size_t end = std::min(mesh.indices.size(), at.next + 3 * kStride);
      size_t i = at.next;
      for (; hasUvs && i + 2 < mesh.indices.size() && i < end; i += 3) {
        Triangle triangle;
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
          const uint32_t vertex = mesh.indices[i + k];
          if (vertex >= mesh.positions.size()) valid = false;
          if (!valid) break;
          triangle.corner[k] = mesh.positions[vertex];
          triangle.texel[k] = mesh.uvs[vertex] * scale;
        }
        // A triangle with an out-of-range vertex is dropped, so from there on an index into
        // triangles_ is no longer the mesh's own triangle number.
        if (valid) triangles_.push_back(triangle);
      }
      at.next = i;
      if (hasUvs && i + 2 < mesh.indices.size()) return false;
      // Done without a grid; the queries return nothing for such a map.
      if (triangles_.empty()) return true;
      at.pass = 1;
      at.next = 0;
      at.low = Vec3(std::numeric_limits<float>::max());
      at.high = Vec3(std::numeric_limits<float>::lowest());
      boundsMin_.reserve(triangles_.size());
      boundsMax_.reserve(triangles_.size());
      return false;
    }
    case 1: {  // each triangle's bounds, and all of theirs
      const size_t end = std::min(triangles_.size(), at.next + kStride);
      for (; at.next < end; ++at.next) {
        const Triangle& triangle = triangles_[at.next];
        const Vec3 tmin =
            glm::min(triangle.corner[0], glm::min(triangle.corner[1], triangle.corner[2]));
        const Vec3 tmax =
            glm::max(triangle.corner[0], glm::max(triangle.corner[1], triangle.corner[2]));
        boundsMin_.push_back(tmin);
        boundsMax_.push_back(tmax);
        at.low = glm::min(at.low, tmin);
        at.high = glm::max(at.high, tmax);
      }
      if (at.next < triangles_.size()) return false;
      origin_ = at.low;
      // A flat mesh has no extent along one axis; the minimum keeps the cell size above zero,
      // which CellOf divides by.
      const Vec3 extent = glm::max(at.high - at.low, Vec3(1e-6f));
      const int perAxis = CellsPerAxis(triangles_.size());
      for (int axis = 0; axis < 3; ++axis) {
        cells_[axis] = perAxis;
        cellSize_[axis] = extent[axis] / static_cast<float>(perAxis);
      }
      // A counting sort into one flat array: count each cell's triangles,
      // turn the counts into starts, then place the triangles in ascending
      // order.
      const size_t cellCount = static_cast<size_t>(cells_[0]) * cells_[1] * cells_[2];
      cellStart_.assign(cellCount + 1, 0);
      at.pass = 2;
      at.next = 0;
      return false;
    }
    case 2: {  // how many triangles each cell holds
      const auto end = static_cast<uint32_t>(std::min(triangles_.size(), at.next + kStride));
      for (auto t = static_cast<uint32_t>(at.next); t < end; ++t)
        ForEachCellOf(t, [this](const size_t cell) { ++cellStart_[cell + 1]; });
      at.next = end;
      if (at.next < triangles_.size()) return false;
      const size_t cellCount = cellStart_.size() - 1;
      // Counts sit one slot late, so a running sum makes them starts: counts 2, 0, 3 are stored as
      // 0, 2, 0, 3 and become 0, 2, 2, 5. The last entry is the total.
      for (size_t cell = 0; cell < cellCount; ++cell) cellStart_[cell + 1] += cellStart_[cell];
      cellTriangles_.resize(cellStart_[cellCount]);
      // A separate copy moves forward as cells fill, because cellStart_ must keep the starts for
      // the queries.
      at.place.assign(cellStart_.begin(), cellStart_.end() - 1);
      at.pass = 3;
      at.next = 0;
      return false;
    }
    default: {  // the triangles into their cells
      const auto end = static_cast<uint32_t>(std::min(triangles_.size(), at.next + kStride));
      for (auto t = static_cast<uint32_t>(at.next); t < end; ++t)
        ForEachCellOf(t, [&](const size_t cell) { cellTriangles_[at.place[cell]++] = t; });
      at.next = end;
      return at.next >= triangles_.size();
    }
  }
}

int SurfaceMap::CellOf(const float value, const int axis) const {
  const int cell = static_cast<int>(std::floor((value - origin_[axis]) / cellSize_[axis]));
  // A value on the upper bound lands one past the end: with origin 0, cell size 0.5 and 4 cells,
  // 2.0 gives 4 and is brought back to 3. Values outside the grid go to the border cells.
  return std::clamp(cell, 0, cells_[axis] - 1);
}

void SurfaceMap::TrianglesNear(const Vec3& min, const Vec3& max, std::vector<uint32_t>& out) const {
  out.clear();
  if (triangles_.empty()) return;
  for (int z = CellOf(min.z, 2); z <= CellOf(max.z, 2); ++z)
    for (int y = CellOf(min.y, 1); y <= CellOf(max.y, 1); ++y)
      for (int x = CellOf(min.x, 0); x <= CellOf(max.x, 0); ++x) {
        const size_t cell = (static_cast<size_t>(z) * cells_[1] + y) * cells_[0] + x;
        for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
          const uint32_t t = cellTriangles_[i];
          // Sharing a cell does not mean meeting the box, so the bounds decide; touching counts as
          // meeting.
          if (glm::all(glm::lessThanEqual(boundsMin_[t], max)) &&
              glm::all(glm::greaterThanEqual(boundsMax_[t], min)))
            out.push_back(t);
        }
      }
  // A triangle spanning several cells was added once per cell; sorting puts the repeats side by
  // side, which unique needs.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace suntan
