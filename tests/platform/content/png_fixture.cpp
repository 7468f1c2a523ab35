/*
 * Encodes 8-bit RGBA pixels as PNG bytes held in memory; the solid-colour helper builds its pixel
 * array and passes it to the same encoder.
 */
#include "png_fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace suntan::testing {

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgbaTopFirst) {
  std::string bytes;
  // The callback appends, so output delivered in several pieces would still join up. A stride of
  // `width * 4` means rows without padding: 2 by 3 pixels take 24 bytes.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &bytes, width, height, 4, rgbaTopFirst.data(), width * 4);
  return bytes;
}

std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
  return EncodePng(width, height, pixels);
}

}  // namespace suntan::testing
