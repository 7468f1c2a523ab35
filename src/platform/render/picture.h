#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"

namespace suntan {

// A box of a picture in pixels, from its top-left corner, y running down.
struct PixelBox {
  float x = 0, y = 0, width = 0, height = 0;
};

// A picture drawn on the CPU, apart from any GPU or window: what the game
// makes to share (the same on every platform and in tests). RGBA, 8 bits a
// channel, the top row first. Everything drawn is blended over what is
// there by its alpha.
class Picture {
 public:
  Picture(int width, int height, Color fill);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  Color At(int x, int y) const;

  void Blend(int x, int y, Color color);
  void FillBox(const PixelBox& box, Color color, float cornerRadius = 0);
  // The sprite's rect of its texture, stretched over `box`, times `tint`.
  void DrawSprite(const Sprite& sprite, const PixelBox& box, Color tint = Color::White());
  // `x` is where the line starts (align 0), its middle (0.5) or its end (1);
  // gives the box the glyphs cover.
  PixelBox DrawText(const Font& font, std::string_view text, float x, float baseline, float size,
                    Color color, float align = 0);
  float TextWidth(const Font& font, std::string_view text, float size) const;

  // Meshes seen from straight above (down the view frame's -y), each vertex
  // taken through `toView` into a frame whose x runs to the right of the
  // picture and whose z runs up it; lit by a light from above. Drawn with a
  // depth buffer, fitted whole into `box` with its proportions kept. Gives
  // the map from that frame's (x, z) to the picture's pixels.
  struct MeshView {
    const Mesh* mesh = nullptr;
    std::vector<float> blendWeights;  // 0..100, as the renderer has them
    Mat4 toView{1};
    const Material* material = nullptr;
  };
  struct ViewMap {
    Vec2 origin{0};   // the pixel of view (0, 0)
    float scale = 0;  // pixels per view unit
    Vec2 ToPixel(const Vec3& view) const {
      return {origin.x + view.x * scale, origin.y - view.z * scale};
    }
  };
  ViewMap DrawFromAbove(const std::vector<MeshView>& meshes, const PixelBox& box);

 private:
  int width_, height_;
  std::vector<uint8_t> rgba_;
};

}  // namespace suntan
