#include "platform/paint/surface_map.h"

#include <algorithm>
#include <cmath>

namespace suntan {
namespace {

// Cells per axis grow with the cube root of the triangle count, so a cell holds
// a handful of triangles on a closed surface.
int CellsPerAxis(const size_t triangleCount) {
  const int cells = static_cast<int>(std::cbrt(static_cast<double>(triangleCount)) * 1.5);
  return std::clamp(cells, 1, 64);
}

}  // namespace

SurfaceMap::SurfaceMap(const Mesh& mesh, const int width, const int height)
    : width_(width), height_(height) {
  const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
  const Vec2 scale(static_cast<float>(width), static_cast<float>(height));
  for (size_t i = 0; hasUvs && i + 2 < mesh.indices.size(); i += 3) {
    Triangle triangle;
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const uint32_t vertex = mesh.indices[i + k];
      if (vertex >= mesh.positions.size()) valid = false;
      if (!valid) break;
      triangle.corner[k] = mesh.positions[vertex];
      triangle.texel[k] = mesh.uvs[vertex] * scale;
    }
    if (valid) triangles_.push_back(triangle);
  }
  if (triangles_.empty()) return;

  Vec3 low(std::numeric_limits<float>::max());
  Vec3 high(std::numeric_limits<float>::lowest());
  for (const Triangle& triangle : triangles_) {
    const Vec3 tmin =
        glm::min(triangle.corner[0], glm::min(triangle.corner[1], triangle.corner[2]));
    const Vec3 tmax =
        glm::max(triangle.corner[0], glm::max(triangle.corner[1], triangle.corner[2]));
    boundsMin_.push_back(tmin);
    boundsMax_.push_back(tmax);
    low = glm::min(low, tmin);
    high = glm::max(high, tmax);
  }
  origin_ = low;
  const Vec3 extent = glm::max(high - low, Vec3(1e-6f));
  const int perAxis = CellsPerAxis(triangles_.size());
  for (int axis = 0; axis < 3; ++axis) {
    cells_[axis] = perAxis;
    cellSize_[axis] = extent[axis] / static_cast<float>(perAxis);
  }

  const size_t cellCount = static_cast<size_t>(cells_[0]) * cells_[1] * cells_[2];
  std::vector<std::vector<uint32_t>> buckets(cellCount);
  for (uint32_t t = 0; t < triangles_.size(); ++t) {
    for (int z = CellOf(boundsMin_[t].z, 2); z <= CellOf(boundsMax_[t].z, 2); ++z)
      for (int y = CellOf(boundsMin_[t].y, 1); y <= CellOf(boundsMax_[t].y, 1); ++y)
        for (int x = CellOf(boundsMin_[t].x, 0); x <= CellOf(boundsMax_[t].x, 0); ++x)
          buckets[(static_cast<size_t>(z) * cells_[1] + y) * cells_[0] + x].push_back(t);
  }
  cellStart_.reserve(cellCount + 1);
  for (const auto& bucket : buckets) {
    cellStart_.push_back(static_cast<uint32_t>(cellTriangles_.size()));
    cellTriangles_.insert(cellTriangles_.end(), bucket.begin(), bucket.end());
  }
  cellStart_.push_back(static_cast<uint32_t>(cellTriangles_.size()));
}

int SurfaceMap::CellOf(const float value, const int axis) const {
  const int cell = static_cast<int>(std::floor((value - origin_[axis]) / cellSize_[axis]));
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
          if (glm::all(glm::lessThanEqual(boundsMin_[t], max)) &&
              glm::all(glm::greaterThanEqual(boundsMax_[t], min)))
            out.push_back(t);
        }
      }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace suntan
