/*
 * Works out how strongly a brush paints at a distance, and whether a mask's sheet lets a stream
 * through to a surface point.
 */
#include "platform/paint/brush.h"

namespace suntan {

float BrushStrength(const Brush& brush, const float distance) {
  if (brush.radius <= 0.0f || distance > brush.radius) return 0.0f;
  const float edge = brush.radius * std::clamp(brush.softness, 0.0f, 1.0f);
  const float solid = brush.radius - edge;
  // With softness 0 the edge is 0 and each distance left returns here, before the division. Radius
  // 2 and softness 0.5 give a solid core of 1, and distance 1.5 gives 0.5.
  if (distance <= solid) return 1.0f;
  const float t = (distance - solid) / edge;
  return 1.0f - t * t * (3.0f - 2.0f * t);
}

bool MaskSheet::LetsThrough(const Vec3& surfacePoint, const Vec3& streamOrigin) const {
  const Vec3 a = Vec3(toLocal * Vec4(surfacePoint, 1.0f));
  const Vec3 b = Vec3(toLocal * Vec4(streamOrigin, 1.0f));
  // A line that never crosses the sheet's plane misses the sheet, and outside
  // the sheet a mask blocks.
  if (a.z * b.z > 0.0f || a.z == b.z) return false;
  // With a.z = 1 and b.z = -3 the crossing lies a quarter of the way from a to b.
  const Vec3 crossing = a + (b - a) * (a.z / (a.z - b.z));
  return OpenAt(crossing.x, crossing.y);
}

bool MaskSheet::OpenAt(const float sheetX, const float sheetY) const {
  const float u = sheetX / size.x + 0.5f;
  const float v = sheetY / size.y + 0.5f;
  // Written as a negation so that NaN, as from 0 / 0 on a sheet without size, counts as closed.
  if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return false;
  if (!opening) return true;
  const int x = std::min(static_cast<int>(u * opening->width()), opening->width() - 1);
  const int y = std::min(static_cast<int>(v * opening->height()), opening->height() - 1);
  const uint8_t alpha = opening->data()[(static_cast<size_t>(y) * opening->width() + x) * 4 + 3];
  return (alpha > 127) != openWhereClear;
}

}  // namespace suntan
