#pragma once

// Value types for space and colour. Space is left-handed: X right, Y up, +Z
// forward. Euler angles are degrees, applied about Z, then X, then Y; a
// positive angle turns clockwise when seen looking along its axis.

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace suntan {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);

Vec2 Lerp(const Vec2& a, const Vec2& b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDistance);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);

// Rotations, all clamped to t in 0..1 and taking the short way round.
Quat Lerp(const Quat& a, const Quat& b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);  // degrees

// Approximate equality as gameplay code compares placements: vectors within
// 0.00001 of each other, rotations whose dot product exceeds 1 - 0.000001.
bool Approximately(const Vec2& a, const Vec2& b);
bool Approximately(const Vec3& a, const Vec3& b);
bool Approximately(const Quat& a, const Quat& b);
bool Approximately(float a, float b);

Quat Identity();
Quat FromEuler(const Vec3& degrees);
Vec3 ToEuler(const Quat& q);  // each angle in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
// The rotation that turns +Z towards forward with +Y as close to up as it goes.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace suntan
