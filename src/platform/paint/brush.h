#pragma once

#include <vector>

#include "platform/core/math.h"

namespace suntan {

class PaintMask;

struct Brush {
  float radius = 0.0f;  // world units
  Color color = Color::White();
  float softness = 0.0f;  // share of the radius over which the edge fades out
};

// One frame of spray: the brush swept over the surface from `from` to `to`
// (world points), with the stream moving from `fromOrigin` to `toOrigin`
// meanwhile. Every mask in `masks` must let a point through for it to be
// painted.
struct BrushStroke {
  Brush brush;
  Vec3 from{0.0f};
  Vec3 to{0.0f};
  Vec3 fromOrigin{0.0f};
  Vec3 toOrigin{0.0f};
  std::vector<const PaintMask*> masks;
};

// How much of the brush's colour a point `distance` from its centre takes,
// 0..1.
float BrushStrength(const Brush& brush, float distance);

}  // namespace suntan
