#include "platform/render/font.h"

#include <atomic>

namespace suntan {
namespace {
uint64_t NextFontId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

Font::Font() : id(NextFontId()) {}

Font::Font(std::vector<uint8_t> ttfBytes, std::string fontName)
    : name(std::move(fontName)), ttf(std::move(ttfBytes)), id(NextFontId()) {}

}  // namespace suntan
