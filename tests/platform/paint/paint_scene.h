#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/runtime.h"
#include "platform/paint/gradual_fade.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/paint/paintable_texture.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_renderer.h"

namespace suntan::paint_test {

inline const Color kSkin{0.8f, 0.6f, 0.5f, 1.0f};

// One flat chart of a mesh: the rectangle [x0, x1] x [z0, z1] of the plane
// y = height, laid into the uv rectangle [u0, u1] x [v0, v1] (u may run
// backwards), facing up or down.
struct Chart {
  float x0, x1, z0, z1;
  float u0, u1, v0, v1;
  float height = 0.0f;
  bool facingUp = true;

  bool Contains(const Vec2& uv) const;
  // The surface point under a uv inside the chart.
  Vec3 PointAt(const Vec2& uv) const;
};

// A mesh of flat charts, each split into a grid of quads so that triangles
// are small next to the texture.
Mesh ChartMesh(const std::vector<Chart>& charts, int quadsPerSide = 4);

// A small scene: a paintable mesh at the origin, a stream above it pointing
// down, and room for masks.
class PaintScene {
 public:
  PaintScene(const std::vector<Chart>& charts, int textureSize, int quadsPerSide = 4,
             const Color& skin = kSkin);

  PaintableTexture& paintable() { return *paintable_; }
  PaintStream& stream() { return *stream_; }
  Runtime& runtime() { return runtime_; }
  // A mask sheet at world placement, open where `open` says (picture of 32 x 32).
  PaintMask& AddMask(const Vec3& position, const Vec2& size,
                     const std::function<bool(float u, float v)>& open);
  // Moves the stream to (x, height, z) and runs a frame of 1/60 s.
  void SprayAt(float x, float z, float height = 0.5f);
  void Frame(double seconds = 1.0 / 60.0) { runtime_.Step(seconds); }

  const Texture& painted() { return *paintable_->texture(); }
  bool IsPainted(int x, int y) {
    return !(painted().GetPixel(x, y) == paintable_->unpainted().GetPixel(x, y));
  }

 private:
  Runtime runtime_;
  std::shared_ptr<Mesh> mesh_;
  PaintableTexture* paintable_ = nullptr;
  PaintStream* stream_ = nullptr;
};

}  // namespace suntan::paint_test
