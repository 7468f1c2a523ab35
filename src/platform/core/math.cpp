/*
 * Interpolates, steps and compares scalars, vectors, colours and rotations, and converts rotations
 * to and from angles, axes and directions. The functions keep no state. The rotation helpers lean
 * on each other: RotateTowards turns a limit in degrees into a fraction for Slerp, and Slerp hands
 * nearly equal rotations to Lerp. FromEuler and ToEuler share one axis order and have to change
 * together.
 */
#include "platform/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace suntan {

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  // A falling range works too: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself avoids overshoot and ends exactly on it. A negative maxDelta moves
  // away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec2 Lerp(const Vec2& a, const Vec2& b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}

Color Lerp(const Color& a, const Color& b, float t) {
  const float k = Clamp01(t);
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
          a.a + (b.a - a.a) * k};
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 delta = target - current;
  const float distance = glm::length(delta);
  // With a negative maxDistance the first test fails even at the target; the zero test then
  // prevents a division by zero.
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDistance) {
  const Vec2 delta = target - current;
  const float distance = glm::length(delta);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  const float length = glm::length(v);
  if (length <= maxLength || length == 0.0f) return v;
  return v / length * maxLength;
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
  const float k = Clamp01(t);
  // q and -q are the same rotation; the sign with the non-negative dot product gives the shorter
  // way.
  const Quat target = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(Quat(a.w + (target.w - a.w) * k, a.x + (target.x - a.x) * k,
                             a.y + (target.y - a.y) * k, a.z + (target.z - a.z) * k));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  const float k = Clamp01(t);
  float cosine = glm::dot(a, b);
  Quat target = b;
  if (cosine < 0.0f) {
    target = -b;
    cosine = -cosine;
  }
  // The sine below approaches zero for close rotations, and dividing by it loses precision; the
  // straight blend is almost identical there.
  if (cosine > 0.9995f) return Lerp(a, target, k);
  const float angle = std::acos(std::min(cosine, 1.0f));
  const float s = std::sin(angle);
  const float wa = std::sin((1.0f - k) * angle) / s;
  const float wb = std::sin(k * angle) / s;
  return glm::normalize(Quat(a.w * wa + target.w * wb, a.x * wa + target.x * wb,
                             a.y * wa + target.y * wb, a.z * wa + target.z * wb));
}

float Angle(const Quat& a, const Quat& b) {
  // The dot product is the cosine of half the turn: 0.7071 gives 45 degrees, doubled to 90. The
  // absolute value treats q and -q alike.
  const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 0.000001f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // 90 degrees apart with a limit of 30 gives a fraction of one third; the cap at 1 stops at the
  // target.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

bool Approximately(const Vec2& a, const Vec2& b) {
  return glm::length(a - b) < 0.00001f;
}
bool Approximately(const Vec3& a, const Vec3& b) {
  return glm::length(a - b) < 0.00001f;
}
bool Approximately(const Quat& a, const Quat& b) {
  return std::fabs(glm::dot(a, b)) > 1.0f - 0.000001f;
}
bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, 0.001 at 1000, and never drops below 1e-6.
  return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

Quat Identity() {
  return Quat(1, 0, 0, 0);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  // The axis may have any length but zero, which cannot be normalised.
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat FromEuler(const Vec3& degrees) {
  // Z first, then X, then Y: q = qY * qX * qZ.
  return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) *
         AngleAxis(degrees.z, {0, 0, 1});
}

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so -90 becomes 270. Results a hair under 360 snap to 0, so tiny negative
  // angles do not show as a full turn.
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}
}  // namespace

Vec3 ToEuler(const Quat& quat) {
  const Quat q = glm::normalize(quat);
  // Rotation matrix of Ry * Rx * Rz; row 1, column 2 holds -sin(x).
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  const float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    // Gimbal lock: fold the Z turn into Y.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    // At X = 90 only Y minus Z matters: (90, 50, 20) comes back as (90, 30, 0), the same rotation.
    y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float length = glm::length(forward);
  if (length < 1e-6f) return Identity();
  const Vec3 f = forward / length;
  Vec3 r = glm::cross(up, f);
  // The cross product vanishes when up and forward are parallel, so Z stands in for up, and X is
  // the last resort when forward lies along Z as well.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the columns applies the scale before the rotation; the translation comes last.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

}  // namespace suntan
