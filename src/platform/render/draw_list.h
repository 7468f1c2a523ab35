#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace suntan {

// Everything the renderer needs to draw one frame, rebuilt by the scene side
// every frame. Plain data: nothing here knows how it will be drawn.

// The camera looks along its own +Z with +Y up. The scene side and the
// renderer build the matrices with these functions, so a screen point means
// the same thing to picking code and to the picture.
struct DrawCamera {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool orthographic = false;
  float fieldOfView = 60.0f;      // vertical, degrees
  float orthographicSize = 5.0f;  // half the view height, world units
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};

  Vec3 forward() const { return rotation * Vec3(0, 0, 1); }
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;  // aspect = width / height
  Mat4 ViewProjection(float aspect) const { return ProjectionMatrix(aspect) * ViewMatrix(); }

  // Screen points are framebuffer pixels with the origin at the bottom-left;
  // z is the distance in front of the camera along its forward axis.
  Vec3 WorldToScreenPoint(const Vec3& world, int framebufferWidth, int framebufferHeight) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen, int framebufferWidth, int framebufferHeight) const;
};

struct SunLight {
  Vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
  Color color = Color::White();
  float intensity = 1.0f;
};

struct MeshDraw {
  const Mesh* mesh = nullptr;  // shared; must outlive the Render() call
  // Stable per renderer across frames: the morphed vertices of a mesh with
  // blend shapes are kept under this key and rebuilt only when the weights or
  // the mesh change.
  uint64_t instanceKey = 0;
  std::vector<float> blendShapeWeights;  // 0..100, one per blend shape (may be shorter)
  Mat4 world{1.0f};
  Material material;
  bool castShadows = true;
  bool receiveShadows = true;
};

// Framebuffer pixels, origin at the bottom-left.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// A part of a texture in texture coordinates (0,0 is the first texel row).
struct UvRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
};

struct UiImage {
  ScreenRect rect;
  Color color = Color::White();
  std::shared_ptr<Texture> texture;  // none: the plain colour
  UvRect uv;
  float fillAmount = 1.0f;  // 0..1, the share shown, cut from the left
  float rotation = 0.0f;    // degrees, counter-clockwise on screen, about the pivot
  Vec2 pivot{0.5f, 0.5f};   // within the rect, 0..1
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct UiText {
  std::string text;  // UTF-8; '\n' starts a new line
  std::shared_ptr<const Font> font;
  float pixelSize = 32.0f;  // em size in framebuffer pixels
  Color color = Color::White();
  ScreenRect rect;
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = false;  // false: lines run past the rect's sides
  float lineSpacing = 1.0f;
};

using UiDraw = std::variant<UiImage, UiText>;

struct DrawList {
  DrawCamera camera;
  SunLight sun;
  Color ambient{0.4f, 0.4f, 0.4f, 1.0f};
  std::vector<MeshDraw> meshes;  // opaque in this order; transparent ones back to front
  std::vector<UiDraw> ui;        // over the scene, in this order
};

}  // namespace suntan
