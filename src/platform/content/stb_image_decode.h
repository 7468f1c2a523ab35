#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace suntan {

// An image as stb_image decodes it: RGBA, the top row first.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// What a content picture may be: PNG, at most this wide and high, and at most
// this many pixels in all (a 4096 x 2048 picture is 32 MB decoded).
inline constexpr int kMaxImageSide = 4096;
inline constexpr int64_t kMaxImagePixels = int64_t{4096} * 2048;

// Decodes a PNG. The file's header and chunk list are checked before any
// pixel is decoded, so a small file that claims a huge picture costs nothing;
// nor is one decoded whose pixels would take more than `maxBytes`.
bool DecodeImageRgba(std::string_view bytes, DecodedImage& image, std::string& error,
                     size_t maxBytes = std::numeric_limits<size_t>::max());

}  // namespace suntan
