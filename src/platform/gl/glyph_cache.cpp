#include "platform/gl/glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"

namespace suntan::gl {
namespace {

constexpr int kPadding = 1;  // texels between glyphs, so linear filtering never bleeds
constexpr uint32_t kReplacement = 0xFFFD;

bool IsSpace(const uint32_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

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

size_t GlyphCache::KeyHash::operator()(const std::tuple<uint64_t, int, uint32_t>& k) const {
  const uint64_t a = std::get<0>(k) * 0x9E3779B97F4A7C15ull;
  const uint64_t b = (static_cast<uint64_t>(std::get<1>(k)) << 32) ^ std::get<2>(k);
  return static_cast<size_t>(a ^ (b * 0xC2B2AE3D27D4EB4Full));
}

GlyphCache::GlyphCache() : atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
  Reset();
}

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

void GlyphCache::ForgetDeadFonts() {
  for (auto it = faces_.begin(); it != faces_.end();) {
    if (!it->second.font.expired()) {
      ++it;
      continue;
    }
    const uint64_t deadId = it->first;
    std::erase_if(glyphs_,
                  [deadId](const auto& entry) { return std::get<0>(entry.first) == deadId; });
    it = faces_.erase(it);
  }
}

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

GlyphCache::Face* GlyphCache::FaceFor(const std::shared_ptr<const Font>& font) {
  auto [it, added] = faces_.try_emplace(font->id);
  Face& face = it->second;
  if (added) {
    face.font = font;
    const unsigned char* data = font->ttf.data();
    const int offset = font->ttf.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    face.valid = offset >= 0 && stbtt_InitFont(&face.info, data, offset) != 0;
    if (face.valid) {
      stbtt_GetFontVMetrics(&face.info, &face.ascent, &face.descent, &face.lineGap);
    } else {
      Log::Error("Font '" + font->name + "' is not a TrueType font; its text is not drawn");
    }
  }
  return face.valid ? &face : nullptr;
}

bool GlyphCache::Place(Glyph& glyph) {
  if (glyph.width == 0 || glyph.height == 0) return true;
  if (shelfX_ + glyph.width + kPadding > kAtlasSize) {
    shelfY_ += shelfHeight_ + kPadding;
    shelfX_ = kPadding;
    shelfHeight_ = 0;
  }
  if (glyph.width + 2 * kPadding > kAtlasSize || shelfY_ + glyph.height + kPadding > kAtlasSize) {
    full_ = true;
    return false;
  }
  glyph.atlasX = shelfX_;
  glyph.atlasY = shelfY_;
  shelfX_ += glyph.width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, glyph.height);
  dirtyFirst_ = dirtyFirst_ < 0 ? glyph.atlasY : std::min(dirtyFirst_, glyph.atlasY);
  dirtyEnd_ = std::max(dirtyEnd_, glyph.atlasY + glyph.height);
  return true;
}

const GlyphCache::Glyph* GlyphCache::GlyphFor(Face& face, const uint64_t fontId,
                                              const int pixelSize, const uint32_t codepoint) {
  const auto key = std::make_tuple(fontId, pixelSize, codepoint);
  if (const auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
  if (full_) return nullptr;

  const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(pixelSize));
  Glyph glyph;
  glyph.index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(codepoint));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face.info, glyph.index, &advance, &bearing);
  glyph.advance = advance * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!IsSpace(codepoint)) {
    stbtt_GetGlyphBitmapBox(&face.info, glyph.index, scale, scale, &x0, &y0, &x1, &y1);
  }
  glyph.left = x0;
  glyph.top = y0;
  glyph.width = x1 - x0;
  glyph.height = y1 - y0;
  if (!Place(glyph)) return nullptr;
  if (glyph.width > 0 && glyph.height > 0) {
    uint8_t* target = atlas_.data() + static_cast<size_t>(glyph.atlasY) * kAtlasSize + glyph.atlasX;
    stbtt_MakeGlyphBitmap(&face.info, target, glyph.width, glyph.height, kAtlasSize, scale, scale,
                          glyph.index);
    ++rasterized_;
  }
  return &glyphs_.emplace(key, glyph).first->second;
}

float GlyphCache::Kerning(Face& face, const float scale, const Glyph* previous,
                          const Glyph& next) const {
  if (previous == nullptr) return 0.0f;
  return stbtt_GetGlyphKernAdvance(&face.info, previous->index, next.index) * scale;
}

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
  for (size_t i = 0; i <= codepoints.size(); ++i) {
    if (i == codepoints.size() || codepoints[i] == '\n') {
      addLine(lineBegin, i);
      lineBegin = i + 1;
      breakAt = 0;
      continue;
    }
    if (IsSpace(codepoints[i])) {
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

bool GlyphCache::Layout(const UiText& text, std::vector<GlyphQuad>& out) {
  if (text.font == nullptr || text.text.empty()) return true;
  Face* face = FaceFor(text.font);
  if (face == nullptr) return true;
  const int pixelSize = std::max(1, static_cast<int>(std::lround(text.pixelSize)));
  const float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixelSize));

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
  const float blockHeight = (ascent - descent) + lineHeight * static_cast<float>(lines.size() - 1);
  const float rectTop = text.rect.y + text.rect.height;
  float blockTop = rectTop;
  if (text.verticalAlign == TextVerticalAlign::Middle) {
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
        const float left = std::round(pen) + static_cast<float>(glyph->left);
        const float bottom = baseline - static_cast<float>(glyph->top + glyph->height);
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
