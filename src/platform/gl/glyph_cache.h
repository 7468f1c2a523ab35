#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.h"

namespace suntan::gl {

// One glyph on screen: where, in framebuffer pixels, and which part of the
// atlas. The uv rect runs from the quad's bottom edge to its top edge.
struct GlyphQuad {
  ScreenRect rect;
  UvRect uv;
};

// Glyphs scaled on first use from each baked font's own atlas, per font and
// pixel size, into one single-channel atlas that the renderer mirrors on the
// GPU; and the layout of text labels with them. Knows nothing of GL.
class GlyphCache {
 public:
  static constexpr int kAtlasSize = 1024;

  GlyphCache();

  // Appends the quads of `text`. False when the atlas ran out of room, in
  // which case some glyphs are missing; Reset() and lay out again.
  bool Layout(const UiText& text, std::vector<GlyphQuad>& out);
  void Reset();
  void ForgetDeadFonts();

  // Atlas rows changed since the last call, as [first, first + count).
  bool TakeDirtyRows(int& first, int& count);
  const uint8_t* atlas() const { return atlas_.data(); }
  int TakeRasterizedCount();

 private:
  struct Face {
    std::weak_ptr<const Font> font;
    const Font* baked = nullptr;  // valid while `font` lives
    bool valid = false;
    float ascent = 0;  // pixels at the baked size
    float descent = 0;
    float lineGap = 0;
  };

  struct Glyph {
    uint32_t codepoint = 0;  // as kerned: the one drawn, after any replacement
    float advance = 0;       // pixels
    int left = 0;            // bitmap box relative to the pen on the baseline, y down
    int top = 0;
    int width = 0;
    int height = 0;
    int atlasX = 0;
    int atlasY = 0;
  };

  struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0;
  };

  Face* FaceFor(const std::shared_ptr<const Font>& font);
  const Glyph* GlyphFor(Face& face, uint64_t fontId, int pixelSize, uint32_t codepoint);
  bool Place(Glyph& glyph);
  void Scale(const Font& font, const BakedGlyph& baked, float scale, const Glyph& glyph);
  float Kerning(Face& face, float scale, const Glyph* previous, const Glyph& next) const;
  float MeasureRun(const std::vector<const Glyph*>& glyphs, Face& face, float scale, size_t begin,
                   size_t end) const;
  std::vector<Line> BreakLines(const std::vector<uint32_t>& codepoints,
                               const std::vector<const Glyph*>& glyphs, Face& face, float scale,
                               float maxWidth) const;

  std::vector<uint8_t> atlas_;
  std::unordered_map<uint64_t, Face> faces_;
  // Key: font id, pixel size and code point packed together.
  struct KeyHash {
    size_t operator()(const std::tuple<uint64_t, int, uint32_t>& k) const;
  };
  std::unordered_map<std::tuple<uint64_t, int, uint32_t>, Glyph, KeyHash> glyphs_;
  int shelfX_ = 0;
  int shelfY_ = 0;
  int shelfHeight_ = 0;
  bool full_ = false;
  int dirtyFirst_ = -1;
  int dirtyEnd_ = -1;
  int rasterized_ = 0;
};

// UTF-8 to code points; a malformed sequence becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace suntan::gl
