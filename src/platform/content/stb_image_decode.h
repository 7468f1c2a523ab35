#pragma once

#include <cstdint>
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

bool DecodeImageRgba(std::string_view bytes, DecodedImage& image, std::string& error);

}  // namespace suntan
