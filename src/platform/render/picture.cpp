/*
 * Draws boxes, sprites, text and meshes into an RGBA byte buffer on the CPU. Each drawing method
 * works out a colour and coverage per pixel centre and passes them to Blend, which reads the bytes
 * back, mixes and rewrites them, so later calls lie over earlier ones. Text is decoded to code
 * points first and measured by the same steps that place it. Meshes take two passes: the first
 * places all vertices and finds their extent, the second fills triangles at the scale that extent
 * gives. Their depth buffer lasts for one call, so separate calls layer in call order, not by
 * height.
 */
#include "platform/render/picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace suntan {
namespace {

// Clamping comes before the conversion because a value past 255 would wrap in a byte: 1.05 gives
// 255, and 0.5 gives 127.5, rounded to 128.
uint8_t Byte(const float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// The UTF-8 text's code points; a broken sequence reads as '?'.
std::vector<uint32_t> CodePoints(const std::string_view text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
    // sequence.
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    // A sequence running past the end of the text is caught here, before its bytes are read. Only
    // one byte is skipped, so decoding picks up again at the next one.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      points.push_back('?');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload, and each following byte adds six bits. For C3 A9, C3
    // & 1F is 3, and 3 << 6 | 29 gives E9 (all in hex).
    uint32_t point = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k)
      point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    points.push_back(point);
    i += static_cast<size_t>(extra) + 1;
  }
  return points;
}

}  // namespace

// Sizes below 1 become 1, so the buffer holds at least one pixel. The buffer's length is taken
// from the clamped members, which therefore have to be declared before it.
Picture::Picture(const int width, const int height, const Color fill)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      rgba_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = Byte(fill.r);
    rgba_[i + 1] = Byte(fill.g);
    rgba_[i + 2] = Byte(fill.b);
    rgba_[i + 3] = Byte(fill.a);
  }
}

Color Picture::At(const int x, const int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  const uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Pixels outside the picture are ignored, so callers may draw past its edges. Alpha builds up
// towards 1: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
void Picture::Blend(const int x, const int y, const Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || color.a <= 0) return;
  uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  const float a = Clamp01(color.a);
  const auto mix = [a](const uint8_t under, const float over) {
    return Byte(under / 255.0f * (1 - a) + over * a);
  };
  p[0] = mix(p[0], color.r);
  p[1] = mix(p[1], color.g);
  p[2] = mix(p[2], color.b);
  p[3] = Byte(p[3] / 255.0f + a * (1 - p[3] / 255.0f));
}

void Picture::FillBox(const PixelBox& box, const Color color, const float cornerRadius) {
  const int x0 = static_cast<int>(std::floor(box.x)), y0 = static_cast<int>(std::floor(box.y));
  const int x1 = static_cast<int>(std::ceil(box.x + box.width));
  const int y1 = static_cast<int>(std::ceil(box.y + box.height));
  // Held to half the shorter side, so that the low bounds of the clamps below do not pass the high
  // ones. At 0 or less the corners stay square and every pixel the box touches is filled in full.
  const float r = std::min({cornerRadius, box.width / 2, box.height / 2});
  for (int y = std::max(0, y0); y < std::min(height_, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) {
      float cover = 1;
      if (r > 0) {
        // Distance past the rounded corner, smoothed over one pixel.
        const float px = x + 0.5f, py = y + 0.5f;
        // The nearest point of the box shrunk by r. Straight edges are smoothed too: with box.x
        // 0.5 and r 4, the pixel centre 0.5 is 4 away from 4.5, so d is 0 and half the colour is
        // laid down.
        const float cx = std::clamp(px, box.x + r, box.x + box.width - r);
        const float cy = std::clamp(py, box.y + r, box.y + box.height - r);
        const float d = std::hypot(px - cx, py - cy) - r;
        cover = Clamp01(0.5f - d);
      }
      Blend(x, y, {color.r, color.g, color.b, color.a * cover});
    }
  }
}

void Picture::DrawSprite(const Sprite& sprite, const PixelBox& box, const Color tint) {
  if (!sprite.texture || box.width <= 0 || box.height <= 0) return;
  const Vec4 uv = sprite.uvRect();
  for (int y = std::max(0, static_cast<int>(box.y));
       y < std::min<int>(height_, static_cast<int>(std::ceil(box.y + box.height))); ++y) {
    // The texture's rows count from the bottom; the picture's from the top.
    const float v = uv.y + uv.w * (1 - (y + 0.5f - box.y) / box.height);
    for (int x = std::max(0, static_cast<int>(box.x));
         x < std::min<int>(width_, static_cast<int>(std::ceil(box.x + box.width))); ++x) {
      // Sampled at the pixel's centre: in a box 4 wide, the first column reads 0.5 / 4 = 0.125 of
      // the way across the sprite's rect.
      const float u = uv.x + uv.z * ((x + 0.5f - box.x) / box.width);
      Blend(x, y, sprite.texture->GetPixelBilinear(u, v) * tint);
    }
  }
}

// Has to advance exactly as DrawText does, which aligns by this width. A code point the font lacks
// adds no advance but still counts as the previous one for kerning.
float Picture::TextWidth(const Font& font, const std::string_view text, const float size) const {
  if (font.pixelSize <= 0) return 0;
  const float scale = size / font.pixelSize;
  float width = 0;
  uint32_t previous = 0;
  for (const uint32_t point : CodePoints(text)) {
    if (previous) width += font.Kerning(previous, point) * scale;
    if (const BakedGlyph* glyph = font.Find(point)) width += glyph->advance * scale;
    previous = point;
  }
  return width;
}

PixelBox Picture::DrawText(const Font& font, const std::string_view text, const float x,
                           const float baseline, const float size, const Color color,
                           const float align) {
  if (font.pixelSize <= 0) return {};
  const float scale = size / font.pixelSize;
  // With a width of 80, x 100 and align 0.5, the pen starts at 60.
  float pen = x - TextWidth(font, text, size) * align;
  const float start = pen;
  uint32_t previous = 0;
  for (const uint32_t point : CodePoints(text)) {
    if (previous) pen += font.Kerning(previous, point) * scale;
    previous = point;
    const BakedGlyph* glyph = font.Find(point);
    if (!glyph) continue;
    const float left = pen + glyph->left * scale, top = baseline + glyph->top * scale;
    const float w = glyph->width * scale, h = glyph->height * scale;
    for (int py = static_cast<int>(std::floor(top)); py < static_cast<int>(std::ceil(top + h));
         ++py) {
      for (int px = static_cast<int>(std::floor(left)); px < static_cast<int>(std::ceil(left + w));
           ++px) {
        // The atlas texel under the pixel's centre, blended from its four
        // neighbours: the glyphs are drawn larger or smaller than baked.
        const float ax = (px + 0.5f - left) / scale - 0.5f, ay = (py + 0.5f - top) / scale - 0.5f;
        // Texel centres lie half a texel in, hence the - 0.5 above. At scale 2 the first pixel
        // gives 0.25 - 0.5 = -0.25; floor makes that texel -1 with fraction 0.75, where a plain
        // cast would give 0 and a negative fraction.
        const int ix = static_cast<int>(std::floor(ax)), iy = static_cast<int>(std::floor(ay));
        const float fx = ax - ix, fy = ay - iy;
        const auto at = [&](int gx, int gy) {
          // Beyond the glyph's own rect coverage is zero, which fades its edges and keeps
          // neighbours in the atlas from showing.
          if (gx < 0 || gy < 0 || gx >= glyph->width || gy >= glyph->height) return 0.0f;
          return font.Coverage(glyph->x + gx, glyph->y + gy) / 255.0f;
        };
        const float cover = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                            (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
        Blend(px, py, {color.r, color.g, color.b, color.a * cover});
      }
    }
    pen += glyph->advance * scale;
  }
  // The height comes from the font, not from the glyphs drawn. Descent is negative below the
  // baseline: ascent 8 and descent -2 at scale 1 give a box 10 high.
  return {start, baseline - font.ascent * scale, pen - start, (font.ascent - font.descent) * scale};
}

Picture::ViewMap Picture::DrawFromAbove(const std::vector<MeshView>& meshes, const PixelBox& box) {
  struct Vertex {
    Vec3 at;
    Vec3 normal;
    Vec2 uv;
  };
  std::vector<std::vector<Vertex>> placed(meshes.size());
  Vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
  for (size_t m = 0; m < meshes.size(); ++m) {
    const MeshView& view = meshes[m];
    if (!view.mesh) continue;
    std::vector<Vec3> positions, normals;
    view.mesh->Morph(view.blendWeights, positions, normals);
    // The inverse transpose keeps normals perpendicular to the surface when toView scales the axes
    // unequally.
    const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(view.toView)));
    placed[m].resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
      Vertex& v = placed[m][i];
      v.at = Vec3(view.toView * Vec4(positions[i], 1));
      v.normal = i < normals.size() ? glm::normalize(turn * normals[i]) : Vec3(0, 1, 0);
      v.uv = i < view.mesh->uvs.size() ? view.mesh->uvs[i] : Vec2(0);
      low = glm::min(low, v.at);
      high = glm::max(high, v.at);
    }
  }
  ViewMap map;
  // Still the starting values, so no vertex was placed: nothing is drawn and the map's scale stays
  // 0.
  if (low.x > high.x) return map;
  // The floor avoids dividing by zero when the meshes have no width or no depth.
  const Vec2 extent(std::max(high.x - low.x, 1e-6f), std::max(high.z - low.z, 1e-6f));
  // The smaller ratio fits both ways: an extent of 4 by 2 in a box of 200 by 200 takes 50, not
  // 100, and covers 200 by 100.
  map.scale = std::min(box.width / extent.x, box.height / extent.y);
  // Centred in the box.
  map.origin = {box.x + box.width / 2 - (low.x + high.x) / 2 * map.scale,
                box.y + box.height / 2 + (low.z + high.z) / 2 * map.scale};
  // One height per pixel of the picture, shared by all the meshes, so a higher surface wins
  // whatever order they come in.
  std::vector<float> depth(static_cast<size_t>(width_) * height_,
                           -std::numeric_limits<float>::max());
  const Vec3 light = glm::normalize(Vec3(-0.3f, 1.0f, 0.45f));
  for (size_t m = 0; m < meshes.size(); ++m) {
    const MeshView& view = meshes[m];
    if (!view.mesh) continue;
    const Material* material = view.material;
    const Color base = material ? material->color : Color::White();
    const Texture* texture =
        material && material->mainTexture ? material->mainTexture.get() : nullptr;
    const bool unlit = material && material->unlit;
    const std::vector<Vertex>& v = placed[m];
    const std::vector<uint32_t>& indices = view.mesh->indices;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      if (indices[t] >= v.size() || indices[t + 1] >= v.size() || indices[t + 2] >= v.size())
        continue;
      const Vertex* corner[3] = {&v[indices[t]], &v[indices[t + 1]], &v[indices[t + 2]]};
      Vec2 p[3];
      for (int k = 0; k < 3; ++k) p[k] = map.ToPixel(corner[k]->at);
      // Twice the signed area. The weights below are divided by it, sign included, so they come
      // out positive inside for either winding, and triangles facing away are drawn too.
      const float area =
          (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
      if (std::abs(area) < 1e-9f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
      const int x1 =
          std::min(width_ - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
      const int y1 =
          std::min(height_ - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const Vec2 c(x + 0.5f, y + 0.5f);
          const float w0 =
              ((p[1].x - c.x) * (p[2].y - c.y) - (p[2].x - c.x) * (p[1].y - c.y)) / area;
          const float w1 =
              ((p[2].x - c.x) * (p[0].y - c.y) - (p[0].x - c.x) * (p[2].y - c.y)) / area;
          // The three weights sum to 1; a negative one puts the pixel's centre outside the
          // triangle.
          const float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float height = w0 * corner[0]->at.y + w1 * corner[1]->at.y + w2 * corner[2]->at.y;
          float& nearest = depth[static_cast<size_t>(y) * width_ + x];
          // At equal height the first one drawn stays, so an edge shared by two triangles is not
          // painted twice.
          if (height <= nearest) continue;
          nearest = height;
          Color colour = base;
          if (texture) {
            const Vec2 uv = corner[0]->uv * w0 + corner[1]->uv * w1 + corner[2]->uv * w2;
            colour = colour * texture->GetPixelBilinear(uv.x, uv.y);
          }
          if (!unlit) {
            const Vec3 normal = glm::normalize(corner[0]->normal * w0 + corner[1]->normal * w1 +
                                               corner[2]->normal * w2);
            // Runs from 0.55 for a surface turned away from the light to 1.05 for one facing it;
            // Byte cuts off the excess.
            const float lit = 0.55f + 0.5f * std::max(0.0f, glm::dot(normal, light));
            colour = {colour.r * lit, colour.g * lit, colour.b * lit, colour.a};
          }
          // Alpha 1 replaces what an earlier, lower triangle left here; the alpha of the material
          // and texture is not used.
          Blend(x, y, {colour.r, colour.g, colour.b, 1});
        }
      }
    }
  }
  return map;
}

}  // namespace suntan
