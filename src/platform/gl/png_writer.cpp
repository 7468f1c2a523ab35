#include "platform/gl/png_writer.h"

#include <stb/stb_image_write.h>

namespace suntan {

bool WritePng(const std::string& path, const int width, const int height,
              const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    return false;
  }
  const int stride = width * 4;
  // Start at the top row and step backwards through memory.
  const uint8_t* topRow = rgba.data() + static_cast<size_t>(height - 1) * stride;
  return stbi_write_png(path.c_str(), width, height, 4, topRow, -stride) != 0;
}

}  // namespace suntan
