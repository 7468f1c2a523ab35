// A baked font's metrics file, naming the shipped atlas (or another picture).
#include <string>

#include "fuzz_support.h"
#include "platform/content/asset_loaders.h"
#include "platform/content/asset_store.h"
#include "platform/content/json_file.h"
#include "platform/render/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static suntan::AssetStore store(suntan::fuzz::ScratchContent());
  suntan::LoadError problem;
  const auto json = suntan::ParseJsonText(suntan::fuzz::Text(data, size), "font.json", problem);
  if (!json) return 0;
  std::string error;
  const auto font = suntan::ParseFont(*json, store, error);
  // What loads must be drawable: every glyph's box inside the atlas.
  if (font) {
    for (const suntan::BakedGlyph& glyph : font->glyphs)
      if (glyph.x + glyph.width > font->atlasWidth || glyph.y + glyph.height > font->atlasHeight)
        __builtin_trap();
  }
  store.ReleaseUnused();
  return 0;
}
