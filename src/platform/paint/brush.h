#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace suntan {

struct Brush {
  float radius = 0.0f;  // world units
  Color color = Color::White();
  float softness = 0.0f;  // share of the radius over which the edge fades out
};

// How much of the brush's colour a point `distance` from its centre takes,
// 0..1.
float BrushStrength(const Brush& brush, float distance);

// A mask's sheet as one stroke sees it: the rectangle `size` centred in the
// local XY plane of `toLocal`, open where the picture's alpha is above 0.5
// (everywhere when there is no picture), or with `openWhereClear` where it is
// 0.5 or below: then the sheet's own picture, drawn with its hole clear, is
// the mask too.
struct MaskSheet {
  Mat4 toLocal{1.0f};
  Vec2 size{0.0f};
  const Texture* opening = nullptr;
  bool openWhereClear = false;

  bool LetsThrough(const Vec3& surfacePoint, const Vec3& streamOrigin) const;
  // Whether the sheet is open at (x, y) of its local plane.
  bool OpenAt(float x, float y) const;
};

// One frame of spray: the brush swept over the surface from `from` to `to`
// (world points), with the stream moving from `fromOrigin` to `toOrigin`
// meanwhile. A point is painted only when every sheet lets it through.
struct BrushStroke {
  Brush brush;
  Vec3 from{0.0f};
  Vec3 to{0.0f};
  Vec3 fromOrigin{0.0f};
  Vec3 toOrigin{0.0f};
  std::vector<MaskSheet> masks;
};

}  // namespace suntan
