#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan {

// One glyph of a baked font, in pixels at the size it was baked at: the pen
// moves on by `advance`; the bitmap box starts `left` right of the pen and
// `top` below the baseline (negative: above it; y runs down, as in the
// atlas); `x`, `y` is its top-left corner in the atlas.
struct BakedGlyph {
  uint32_t codepoint = 0;
  float advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
};

struct KerningPair {
  uint32_t first = 0;
  uint32_t second = 0;
  float amount = 0;  // pixels at the baked size, added between the two
};

// A font as tools/bake_font made it from a TrueType file: the glyphs the game
// uses drawn once into a coverage atlas, with their metrics. Nothing of the
// TrueType file is read at run time. The renderer scales the glyphs to the
// sizes it is asked for and caches them under `id`.
struct Font {
  std::string name;
  uint64_t id = 0;      // unique per font, for caches that key on it
  float pixelSize = 0;  // the size the glyphs were baked at
  float ascent = 0;     // above the baseline, positive
  float descent = 0;    // below it, negative
  float lineGap = 0;
  int atlasWidth = 0;
  int atlasHeight = 0;
  std::vector<uint8_t> atlas;        // coverage, one byte a texel, the top row first
  std::vector<BakedGlyph> glyphs;    // by code point, ascending
  std::vector<KerningPair> kerning;  // by (first, second), ascending

  Font();

  // nullptr when the font has no such glyph.
  const BakedGlyph* Find(uint32_t codepoint) const;
  float Kerning(uint32_t first, uint32_t second) const;
  // Atlas coverage at a texel, 0 outside the atlas.
  uint8_t Coverage(int x, int y) const;
};

}  // namespace suntan
