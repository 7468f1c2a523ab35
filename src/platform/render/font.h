#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan {

// A TrueType font as its file bytes. The renderer rasterises the glyphs of the
// sizes it is asked for and caches them under `id`.
struct Font {
  std::string name;
  std::vector<uint8_t> ttf;
  uint64_t id = 0;  // unique per font, for caches that key on it

  Font();
  explicit Font(std::vector<uint8_t> ttfBytes, std::string fontName = {});
};

}  // namespace suntan
