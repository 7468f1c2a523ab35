/*
 * Turns text into positioned quads that sample a single atlas of glyphs scaled from a font's baked
 * ones. Layout() is the main path: it decodes the text, fetches each glyph through GlyphFor(),
 * which on a miss places and scales it into the atlas, then breaks lines and emits quads. Rows
 * changed in the atlas collect as one range until TakeDirtyRows() hands it over. When the atlas
 * has no room, the cache stays full and Layout() returns false until Reset() empties it.
 */
#include "platform/gl/glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"

namespace suntan::gl {
namespace {

constexpr int kPadding = 1;  // texels between glyphs, so linear filtering never bleeds
// Stands in for bytes that do not decode, and is the first fallback for a code point the font
// lacks.
constexpr uint32_t kReplacement = 0xFFFD;

bool IsSpace(const uint32_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Never fails: a malformed sequence yields one replacement character and decoding resumes at the
// very next byte, so later valid text survives. The bytes C3 A9 give 3 from the lead and 0x29 from
// the second, hence (3 << 6) | 0x29 = 0xE9.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    int extra = 0;
    uint32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      c = lead & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Tests that the last continuation byte is inside the text, so a sequence cut off at the end
    // is rejected before it is read.
    bool ok = i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    if (!ok || c > 0x10FFFF) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// Size and code point fill separate halves of one 64-bit word, so they cannot overlap: size 16
// with 'A' gives 0x1000000041. Both multipliers are odd, so multiplying loses no bits.
size_t GlyphCache::KeyHash::operator()(const std::tuple<uint64_t, int, uint32_t>& k) const {
  const uint64_t a = std::get<0>(k) * 0x9E3779B97F4A7C15ull;
  const uint64_t b = (static_cast<uint64_t>(std::get<1>(k)) << 32) ^ std::get<2>(k);
  return static_cast<size_t>(a ^ (b * 0xC2B2AE3D27D4EB4Full));
}

GlyphCache::GlyphCache() : atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
  Reset();
}

// Empties the atlas and marks every row dirty, so the cleared texels reach the texture too. Glyph
// pointers handed out earlier become invalid, but the known faces stay.
void GlyphCache::Reset() {
  std::fill(atlas_.begin(), atlas_.end(), 0);
  glyphs_.clear();
  shelfX_ = kPadding;
  shelfY_ = kPadding;
  shelfHeight_ = 0;
  full_ = false;
  dirtyFirst_ = 0;
  dirtyEnd_ = kAtlasSize;
}

// Drops the faces and glyphs of fonts nobody owns any more. Their space in the atlas is not
// reused; only Reset() brings it back.
void GlyphCache::ForgetDeadFonts() {
  for (auto it = faces_.begin(); it != faces_.end();) {
    if (!it->second.font.expired()) {
      ++it;
      continue;
    }
    const uint64_t deadId = it->first;
    // Has to run before the face is erased, since the face's key is the only link to its glyphs.
    std::erase_if(glyphs_,
                  [deadId](const auto& entry) { return std::get<0>(entry.first) == deadId; });
    it = faces_.erase(it);
  }
}

// Returns the range of rows changed since the last call and clears it, so the caller must upload
// them. False means nothing changed and leaves the arguments untouched.
bool GlyphCache::TakeDirtyRows(int& first, int& count) {
  if (dirtyFirst_ < 0) return false;
  first = dirtyFirst_;
  count = dirtyEnd_ - dirtyFirst_;
  dirtyFirst_ = dirtyEnd_ = -1;
  return true;
}

int GlyphCache::TakeRasterizedCount() {
  return std::exchange(rasterized_, 0);
}

// Returns null for a font that cannot be drawn. The bad face is remembered as well, so the error
// is logged once per font and not on each layout.
GlyphCache::Face* GlyphCache::FaceFor(const std::shared_ptr<const Font>& font) {
  auto [it, added] = faces_.try_emplace(font->id);
  Face& face = it->second;
  if (added) {
    face.font = font;
    // A plain pointer beside a reference that does not own the font: it may be used only while the
    // caller holds the font, as Layout() does through its text.
    face.baked = font.get();
    face.valid = font->pixelSize > 0 && !font->glyphs.empty() &&
                 font->atlas.size() ==
                     static_cast<size_t>(font->atlasWidth) * static_cast<size_t>(font->atlasHeight);
    if (face.valid) {
      face.ascent = font->ascent;
      face.descent = font->descent;
      face.lineGap = font->lineGap;
    } else {
      Log::Error("Font '" + font->name + "' has no baked glyphs; its text is not drawn");
    }
  }
  return face.valid ? &face : nullptr;
}

// Fills the atlas in shelves, left to right and then upwards in row number. With a padding of 1, a
// first glyph 10 wide sits at x = 1 and the next at x = 12, leaving column 11 empty.
bool GlyphCache::Place(Glyph& glyph) {
  // A glyph with no area, such as a space, needs no room and succeeds even in a full atlas.
  if (glyph.width == 0 || glyph.height == 0) return true;
  if (shelfX_ + glyph.width + kPadding > kAtlasSize) {
    shelfY_ += shelfHeight_ + kPadding;
    shelfX_ = kPadding;
    shelfHeight_ = 0;
  }
  // The width is tested again because a glyph wider than the atlas does not fit on a fresh shelf
  // either. Once full_ is set, GlyphFor() serves only glyphs it already holds.
  if (glyph.width + 2 * kPadding > kAtlasSize || shelfY_ + glyph.height + kPadding > kAtlasSize) {
    full_ = true;
    return false;
  }
  glyph.atlasX = shelfX_;
  glyph.atlasY = shelfY_;
  shelfX_ += glyph.width + kPadding;
  // The tallest glyph so far sets how far down the next shelf begins.
  shelfHeight_ = std::max(shelfHeight_, glyph.height);
  dirtyFirst_ = dirtyFirst_ < 0 ? glyph.atlasY : std::min(dirtyFirst_, glyph.atlasY);
  dirtyEnd_ = std::max(dirtyEnd_, glyph.atlasY + glyph.height);
  return true;
}

// Each texel of the scaled glyph averages the baked texels under it (a few
// samples a side when shrinking), read bilinearly inside the glyph's own box
// so that neighbours in the baked atlas never bleed in.
void GlyphCache::Scale(const Font& font, const BakedGlyph& baked, const float scale,
                       const Glyph& glyph) {
  // One sample a side at full size or larger, 2 at half size, and at most 8 however small the
  // glyph, which bounds the cost per texel.
  const int samples = std::clamp(static_cast<int>(std::ceil(1.0f / scale)), 1, 8);
  const auto texel = [&](int x, int y) -> float {
    if (x < 0 || y < 0 || x >= baked.width || y >= baked.height) return 0.0f;
    return font.Coverage(baked.x + x, baked.y + y);
  };
  const auto bilinear = [&](const float u, const float v) {
    // Texel centres lie at half coordinates, so u = 1.5 must return texel 1 unmixed: 1.5 - 0.5 =
    // 1, with a weight of 0 for its neighbour.
    const float fx = u - 0.5f, fy = v - 0.5f;
    const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
    const float ax = fx - static_cast<float>(x), ay = fy - static_cast<float>(y);
    const float top = texel(x, y) * (1 - ax) + texel(x + 1, y) * ax;
    const float bottom = texel(x, y + 1) * (1 - ax) + texel(x + 1, y + 1) * ax;
    return top * (1 - ay) + bottom * ay;
  };
  uint8_t* target = atlas_.data() + static_cast<size_t>(glyph.atlasY) * kAtlasSize + glyph.atlasX;
  // Distance between samples in baked texels. At scale 0.5 with 2 samples it is 1, so the four
  // samples cover the 2 by 2 baked texels under one target texel.
  const float step = 1.0f / (scale * static_cast<float>(samples));
  for (int ty = 0; ty < glyph.height; ++ty) {
    for (int tx = 0; tx < glyph.width; ++tx) {
      // The texel's corner in the baked glyph's own coordinates.
      const float u0 = static_cast<float>(glyph.left + tx) / scale - static_cast<float>(baked.left);
      const float v0 = static_cast<float>(glyph.top + ty) / scale - static_cast<float>(baked.top);
      float sum = 0;
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx)
          sum += bilinear(u0 + (static_cast<float>(sx) + 0.5f) * step,
                          v0 + (static_cast<float>(sy) + 0.5f) * step);
      const float value = sum / static_cast<float>(samples * samples);
      target[static_cast<size_t>(ty) * kAtlasSize + tx] =
          static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
  }
}

// Returns null when the font has no usable fallback or the atlas is full. Layout() holds these
// pointers while later lookups insert, so the map must keep its elements in place.
const GlyphCache::Glyph* GlyphCache::GlyphFor(Face& face, const uint64_t fontId,
                                              const int pixelSize, const uint32_t codepoint) {
  const auto key = std::make_tuple(fontId, pixelSize, codepoint);
  if (const auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
  if (full_) return nullptr;

  const Font& font = *face.baked;
  const BakedGlyph* baked = font.Find(codepoint);
  if (!baked) baked = font.Find(kReplacement);
  if (!baked) baked = font.Find('?');
  if (!baked) return nullptr;
  const float scale = static_cast<float>(pixelSize) / font.pixelSize;
  Glyph glyph;
  // Records the glyph really used, which may be a fallback, so that kerning looks up the shape on
  // screen and not the character asked for.
  glyph.codepoint = baked->codepoint;
  glyph.advance = baked->advance * scale;
  // Spaces and tabs keep their advance but get no box, so even when a fallback glyph replaces a
  // missing tab nothing is drawn.
  if (baked->width > 0 && baked->height > 0 && !IsSpace(codepoint)) {
    // Both edges are rounded outwards so that no partly covered texel is cut off. A baked left of
    // 3 and width of 5 at scale 0.5 span 1.5 to 4, giving left 1 and width 3.
    glyph.left = static_cast<int>(std::floor(static_cast<float>(baked->left) * scale));
    glyph.top = static_cast<int>(std::floor(static_cast<float>(baked->top) * scale));
    glyph.width =
        static_cast<int>(std::ceil(static_cast<float>(baked->left + baked->width) * scale)) -
        glyph.left;
    glyph.height =
        static_cast<int>(std::ceil(static_cast<float>(baked->top + baked->height) * scale)) -
        glyph.top;
  }
  if (!Place(glyph)) return nullptr;
  if (glyph.width > 0 && glyph.height > 0) {
    Scale(font, *baked, scale, glyph);
    ++rasterized_;
  }
  return &glyphs_.emplace(key, glyph).first->second;
}

float GlyphCache::Kerning(Face& face, const float scale, const Glyph* previous,
                          const Glyph& next) const {
  if (previous == nullptr) return 0.0f;
  return face.baked->Kerning(previous->codepoint, next.codepoint) * scale;
}

// Must advance the pen exactly as the drawing loop in Layout() does, missing glyphs skipped
// included, or centred and right-aligned lines would be misplaced.
float GlyphCache::MeasureRun(const std::vector<const Glyph*>& glyphs, Face& face, const float scale,
                             const size_t begin, const size_t end) const {
  float pen = 0.0f;
  const Glyph* previous = nullptr;
  for (size_t i = begin; i < end; ++i) {
    if (glyphs[i] == nullptr) continue;
    pen += Kerning(face, scale, previous, *glyphs[i]) + glyphs[i]->advance;
    previous = glyphs[i];
  }
  return pen;
}

// Always returns at least one line, and a trailing newline adds an empty one. A negative maxWidth
// turns wrapping off. A word wider than maxWidth is not split; it runs over the edge.
std::vector<GlyphCache::Line> GlyphCache::BreakLines(const std::vector<uint32_t>& codepoints,
                                                     const std::vector<const Glyph*>& glyphs,
                                                     Face& face, const float scale,
                                                     const float maxWidth) const {
  std::vector<Line> lines;
  const auto addLine = [&](const size_t begin, size_t end) {
    while (end > begin && IsSpace(codepoints[end - 1])) --end;
    lines.push_back({begin, end, MeasureRun(glyphs, face, scale, begin, end)});
  };
  size_t lineBegin = 0;
  size_t breakAt = 0;  // just after the last space run of this line; 0: none yet
  // Runs one step past the end so that the last line is closed by the same branch as a newline.
  for (size_t i = 0; i <= codepoints.size(); ++i) {
    if (i == codepoints.size() || codepoints[i] == '\n') {
      addLine(lineBegin, i);
      lineBegin = i + 1;
      breakAt = 0;
      continue;
    }
    if (IsSpace(codepoints[i])) {
      // Breaks are allowed only where a run of spaces ends. In "ab  cd" breakAt becomes 4; if "cd"
      // does not fit, the first line is trimmed to "ab" and the next starts at 'c'.
      if (i + 1 < codepoints.size() && !IsSpace(codepoints[i + 1])) breakAt = i + 1;
      continue;
    }
    if (maxWidth < 0 || breakAt <= lineBegin) continue;
    if (MeasureRun(glyphs, face, scale, lineBegin, i + 1) > maxWidth) {
      addLine(lineBegin, breakAt);
      lineBegin = breakAt;
      breakAt = 0;
    }
  }
  return lines;
}

// Appends to out and returns false when the atlas is full. Quads for the glyphs that did fit have
// been added by then, so a caller that resets and retries must discard them first.
bool GlyphCache::Layout(const UiText& text, std::vector<GlyphQuad>& out) {
  if (text.font == nullptr || text.text.empty()) return true;
  Face* face = FaceFor(text.font);
  if (face == nullptr) return true;
  // NaN and infinity become 1 before the clamp and the rounding, neither of which has a useful
  // result for NaN. Whole sizes also keep the cache small: 15.6 and 16.2 share the glyphs of size
  // 16.
  const float wanted = std::isfinite(text.pixelSize) ? text.pixelSize : 1.0f;
  const int pixelSize =
      static_cast<int>(std::lround(std::clamp(wanted, 1.0f, static_cast<float>(kAtlasSize))));
  const float scale = static_cast<float>(pixelSize) / face->baked->pixelSize;

  std::vector<uint32_t> codepoints = DecodeUtf8(text.text);
  std::erase(codepoints, static_cast<uint32_t>('\r'));
  std::vector<const Glyph*> glyphs(codepoints.size(), nullptr);
  for (size_t i = 0; i < codepoints.size(); ++i) {
    if (codepoints[i] != '\n') glyphs[i] = GlyphFor(*face, text.font->id, pixelSize, codepoints[i]);
  }

  const float maxWidth = text.wrap ? std::max(text.rect.width, 0.0f) : -1.0f;
  const std::vector<Line> lines = BreakLines(codepoints, glyphs, *face, scale, maxWidth);

  const float ascent = face->ascent * scale;
  const float descent = face->descent * scale;
  const float lineHeight =
      (face->ascent - face->descent + face->lineGap) * scale * text.lineSpacing;
  // There is always a line, so size() - 1 cannot wrap round. With ascent 8, descent -2 and line
  // height 11, three lines take 10 + 22 = 32.
  const float blockHeight = (ascent - descent) + lineHeight * static_cast<float>(lines.size() - 1);
  const float rectTop = text.rect.y + text.rect.height;
  float blockTop = rectTop;
  if (text.verticalAlign == TextVerticalAlign::Middle) {
    // Here y grows upwards and blockTop is the upper edge. In a rectangle from 0 to 100, a block
    // of 32 starts at 66 and ends at 34, with equal margins.
    blockTop = text.rect.y + (text.rect.height + blockHeight) * 0.5f;
  } else if (text.verticalAlign == TextVerticalAlign::Bottom) {
    blockTop = text.rect.y + blockHeight;
  }

  const float texel = 1.0f / kAtlasSize;
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float pen = text.rect.x;
    if (text.align == TextAlign::Center) pen += (text.rect.width - line.width) * 0.5f;
    if (text.align == TextAlign::Right) pen += text.rect.width - line.width;
    const float baseline = std::round(blockTop - ascent - lineHeight * static_cast<float>(l));
    const Glyph* previous = nullptr;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph* glyph = glyphs[i];
      if (glyph == nullptr) continue;
      pen += Kerning(*face, scale, previous, *glyph);
      previous = glyph;
      if (glyph->width > 0 && glyph->height > 0) {
        // Only the drawn position is rounded; the pen keeps its fraction so errors do not add up.
        // Advances of 7.4 put glyphs at 0, 7, 15 and 22.
        const float left = std::round(pen) + static_cast<float>(glyph->left);
        const float bottom = baseline - static_cast<float>(glyph->top + glyph->height);
        // Atlas rows run downwards while the quad runs upwards, so the texture rectangle starts at
        // the glyph's last row and has a negative height.
        out.push_back(
            {{left, bottom, static_cast<float>(glyph->width), static_cast<float>(glyph->height)},
             {glyph->atlasX * texel, (glyph->atlasY + glyph->height) * texel, glyph->width * texel,
              -glyph->height * texel}});
      }
      pen += glyph->advance;
    }
  }
  return !full_;
}

}  // namespace suntan::gl
