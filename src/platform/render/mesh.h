#pragma once

#include <cstdint>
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
};

// The box around the points; an empty list gives the box at the origin.
Bounds BoundsOf(const std::vector<Vec3>& positions);

// Shared geometry: many renderers may draw one mesh. Blend-shape weights live
// on the renderer, 0..100 each.
struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // one per vertex
  std::vector<Vec2> uvs;          // one per vertex, or empty
  std::vector<uint32_t> indices;  // triangles, three per face, clockwise front faces
  std::vector<BlendShape> blendShapes;
  uint64_t id = 0;  // unique per mesh, for caches that key on it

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
