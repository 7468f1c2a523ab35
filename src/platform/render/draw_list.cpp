#include "platform/render/draw_list.h"

#include <glm/gtc/matrix_transform.hpp>

namespace suntan {
namespace {

float AspectOf(int width, int height) {
  return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

}  // namespace

Mat4 DrawCamera::ViewMatrix() const {
  return glm::inverse(TRS(position, rotation, Vec3(1.0f)));
}

Mat4 DrawCamera::ProjectionMatrix(const float aspect) const {
  if (orthographic) {
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect;
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect, nearClip, farClip);
}

Vec3 DrawCamera::WorldToScreenPoint(const Vec3& world, const int framebufferWidth,
                                    const int framebufferHeight) const {
  const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix(AspectOf(framebufferWidth, framebufferHeight)) * view;
  const Vec2 ndc = clip.w != 0.0f ? Vec2(clip) / clip.w : Vec2(0.0f);
  return {(ndc.x + 1.0f) * 0.5f * framebufferWidth, (ndc.y + 1.0f) * 0.5f * framebufferHeight,
          view.z};
}

Vec3 DrawCamera::ScreenToWorldPoint(const Vec3& screen, const int framebufferWidth,
                                    const int framebufferHeight) const {
  const Mat4 inverseProjection =
      glm::inverse(ProjectionMatrix(AspectOf(framebufferWidth, framebufferHeight)));
  const Vec2 ndc(screen.x / framebufferWidth * 2.0f - 1.0f,
                 screen.y / framebufferHeight * 2.0f - 1.0f);
  // The view-space point on the near plane under this pixel; the wanted point
  // lies on the same line of sight at the asked distance.
  const Vec4 nearH = inverseProjection * Vec4(ndc, -1.0f, 1.0f);
  const Vec3 nearPoint = Vec3(nearH) / nearH.w;
  Vec3 view;
  if (orthographic) {
    view = Vec3(nearPoint.x, nearPoint.y, screen.z);
  } else {
    // Scaled along the line through the eye, so a depth of 0 gives the eye
    // itself exactly: callers subtract the camera's position from it.
    view = nearPoint.z != 0.0f ? nearPoint * (screen.z / nearPoint.z) : Vec3(0.0f);
  }
  return Vec3(TRS(position, rotation, Vec3(1.0f)) * Vec4(view, 1.0f));
}

}  // namespace suntan
