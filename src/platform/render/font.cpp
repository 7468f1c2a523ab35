/*
 * Looks up glyphs, kerning and coverage in a baked font. Find and Kerning are binary searches, so
 * both lists must stay sorted as declared, or entries that exist are missed.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <atomic>

namespace suntan {
namespace {
uint64_t NextFontId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

Font::Font() : id(NextFontId()) {}

const BakedGlyph* Font::Find(const uint32_t codepoint) const {
  const auto it = std::lower_bound(
      glyphs.begin(), glyphs.end(), codepoint,
      [](const BakedGlyph& glyph, const uint32_t code) { return glyph.codepoint < code; });
  // The search stops at the first glyph not below the code point, which in a gap is a neighbour:
  // with 65 and 67 baked, 66 lands on 67 and gives nullptr.
  return it != glyphs.end() && it->codepoint == codepoint ? &*it : nullptr;
}

float Font::Kerning(const uint32_t first, const uint32_t second) const {
  const auto before = [](const KerningPair& pair, const std::pair<uint32_t, uint32_t>& key) {
    return std::pair(pair.first, pair.second) < key;
  };
  const auto it =
      std::lower_bound(kerning.begin(), kerning.end(), std::pair(first, second), before);
  return it != kerning.end() && it->first == first && it->second == second ? it->amount : 0.0f;
}

uint8_t Font::Coverage(const int x, const int y) const {
  if (x < 0 || y < 0 || x >= atlasWidth || y >= atlasHeight) return 0;
  return atlas[static_cast<size_t>(y) * atlasWidth + x];
}

}  // namespace suntan
