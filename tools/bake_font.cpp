// Bakes the glyphs the game draws from a TrueType font into a coverage atlas
// (a grey PNG) and a metrics file beside it, so that no font file is parsed
// at run time and none ships with the game:
//
//   bake_font FONT.ttf PIXELS CONTENT_DIR fonts/NAME
//
// writes CONTENT_DIR/fonts/NAME.png and CONTENT_DIR/fonts/NAME.json. The same
// font and size always give the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "font_tables.h"

namespace {

namespace fs = std::filesystem;

// The width is fixed; the height follows from how many shelves the glyphs fill.
constexpr int kAtlasWidth = 1024;
constexpr int kPadding = 2;  // texels between glyphs, so scaling never bleeds

// Printable ASCII, and the replacement character for text that is not UTF-8.
std::vector<int> GameCodepoints() {
  // The order here is the order of packing and of the glyph list in the metrics file, so changing
  // it changes both outputs.
  std::vector<int> codepoints;
  for (int c = 32; c < 127; ++c) codepoints.push_back(c);
  codepoints.push_back(0xFFFD);
  return codepoints;
}

// `left` and `top` place the bitmap relative to the pen on the baseline, with y growing downward,
// so `top` is negative for ink above the baseline. `x` and `y` are the bitmap's corner in the
// atlas.
struct Baked {
  int codepoint = 0;
  int glyph = 0;
  double advance = 0;
  int left = 0, top = 0, width = 0, height = 0, x = 0, y = 0;
};

// Two decimals keep the file short: 7.238 becomes 7.24.
double Hundredths(const double value) {
  return std::round(value * 100.0) / 100.0;
}

// The metrics file, one glyph or kerning pair a line, so a change of bake
// reads well in a diff.
std::string MetricsText(const nlohmann::ordered_json& metrics) {
  std::string text = "{\n";
  for (const auto& [key, value] : metrics.items()) {
    text += "  \"" + key + "\": ";
    if (value.is_array()) {
      text += "[\n";
      for (size_t i = 0; i < value.size(); ++i)
        text += "    " + value[i].dump() + (i + 1 < value.size() ? ",\n" : "\n");
      text += "  ]";
    } else {
      text += value.dump();
    }
    // Only "kerning" goes without a comma, so it has to be the last key; a key added after it in
    // main would make the file invalid JSON.
    text += key == "kerning" ? "\n" : ",\n";
  }
  return text + "}\n";
}

// Returns the exit status, so main can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "bake_font: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Fail("usage: bake_font FONT.ttf PIXELS CONTENT_DIR fonts/NAME");
  const fs::path fontFile = argv[1];
  const int pixels = std::atoi(argv[2]);
  const fs::path contentDir = argv[3];
  const std::string name = argv[4];
  if (pixels < 8 || pixels > 256) return Fail("PIXELS must be 8 to 256");

  std::ifstream in(fontFile, std::ios::binary);
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (!in) return Fail("cannot read " + fontFile.string());
  // A collection's header names the first font's offset at byte 12.
  const bool collection = ttf.size() >= 4 && std::string(ttf.begin(), ttf.begin() + 4) == "ttcf";
  if (collection && ttf.size() < 16) return Fail(fontFile.string() + " is cut short");
  const int offset = ttf.size() >= 12 ? stbtt_GetFontOffsetForIndex(ttf.data(), 0) : -1;
  if (offset < 0) return Fail(fontFile.string() + " is not a TrueType font");
  if (const std::string problem = font_tables::Check(ttf, static_cast<uint64_t>(offset));
      !problem.empty())
    return Fail(fontFile.string() + " is damaged: " + problem);
  if (!stbtt_InitFont(&info, ttf.data(), offset))
    return Fail(fontFile.string() + " is not a TrueType font");
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixels));

  std::vector<Baked> glyphs;
  int shelfX = kPadding, shelfY = kPadding, shelfHeight = 0;
  for (const int codepoint : GameCodepoints()) {
    Baked g;
    g.codepoint = codepoint;
    g.glyph = stbtt_FindGlyphIndex(&info, codepoint);
    if (g.glyph == 0 && codepoint != ' ') continue;  // the font has none: draw nothing
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, g.glyph, &advance, &bearing);
    g.advance = Hundredths(advance * scale);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (codepoint != ' ') stbtt_GetGlyphBitmapBox(&info, g.glyph, scale, scale, &x0, &y0, &x1, &y1);
    g.left = x0;
    g.top = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    if (shelfX + g.width + kPadding > kAtlasWidth) {
      shelfY += shelfHeight + kPadding;
      shelfX = kPadding;
      shelfHeight = 0;
    }
    g.x = shelfX;
    g.y = shelfY;
    shelfX += g.width + kPadding;
    shelfHeight = std::max(shelfHeight, g.height);
    glyphs.push_back(g);
  }
  const int atlasHeight = shelfY + shelfHeight + kPadding;
  std::vector<unsigned char> atlas(static_cast<size_t>(kAtlasWidth) * atlasHeight, 0);
  for (const Baked& g : glyphs) {
    if (g.width > 0 && g.height > 0)
      stbtt_MakeGlyphBitmap(&info, &atlas[static_cast<size_t>(g.y) * kAtlasWidth + g.x], g.width,
                            g.height, kAtlasWidth, scale, scale, g.glyph);
  }
  // Sixteen levels of cover are as smooth on the screen as 256 (the texture
  // filter blends neighbours anyway), and the PNG packs them in 4 bits: the
  // atlas is a third smaller in the page's first download.
  for (unsigned char& cover : atlas) cover = static_cast<unsigned char>((cover + 8) / 17 * 17);

  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  nlohmann::ordered_json metrics;
  metrics["atlas"] = name + ".png";
  metrics["pixelSize"] = pixels;
  metrics["ascent"] = Hundredths(ascent * scale);
  metrics["descent"] = Hundredths(descent * scale);
  metrics["lineGap"] = Hundredths(lineGap * scale);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Baked& g : glyphs)
    list.push_back({g.codepoint, g.advance, g.left, g.top, g.width, g.height, g.x, g.y});
  metrics["glyphs"] = std::move(list);
  nlohmann::ordered_json kerning = nlohmann::ordered_json::array();
  for (const Baked& a : glyphs) {
    for (const Baked& b : glyphs) {
      const double amount = Hundredths(stbtt_GetGlyphKernAdvance(&info, a.glyph, b.glyph) * scale);
      if (amount != 0) kerning.push_back({a.codepoint, b.codepoint, amount});
    }
  }
  metrics["kerning"] = std::move(kerning);

  const fs::path png = contentDir / (name + ".png");
  const fs::path json = contentDir / (name + ".json");
  fs::create_directories(png.parent_path());
  if (!stbi_write_png(png.string().c_str(), kAtlasWidth, atlasHeight, 1, atlas.data(), kAtlasWidth))
    return Fail("cannot write " + png.string());
  std::ofstream out(json, std::ios::binary | std::ios::trunc);
  out << MetricsText(metrics);
  out.close();
  if (!out) return Fail("cannot write " + json.string());
  std::printf("bake_font: %zu glyphs, %zu kerning pairs, a %d x %d atlas: %s, %s\n", glyphs.size(),
              metrics["kerning"].size(), kAtlasWidth, atlasHeight, png.string().c_str(),
              json.string().c_str());
  return 0;
}
