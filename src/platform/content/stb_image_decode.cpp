#include "platform/content/stb_image_decode.h"

#include <cstdlib>
#include <cstring>

namespace suntan {
namespace {

// The largest buffer a picture within the limits needs (16-bit RGBA rows with
// their filter bytes); a deflate stream that inflates past it is a bomb.
constexpr size_t kMaxDecodeBuffer =
    static_cast<size_t>(kMaxImagePixels) * 8 + static_cast<size_t>(kMaxImageSide) * 16;

void* CappedMalloc(const size_t size) {
  return size <= kMaxDecodeBuffer ? std::malloc(size) : nullptr;
}

void* CappedRealloc(void* block, const size_t size) {
  return size <= kMaxDecodeBuffer ? std::realloc(block, size) : nullptr;
}

}  // namespace
}  // namespace suntan

// stb_image is compiled here with its functions kept private to this file, so
// another library of the program may compile it too without a clash.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#define STBI_MALLOC(size) suntan::CappedMalloc(size)
#define STBI_REALLOC(block, size) suntan::CappedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace suntan {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Walks the chunks: each must fit in the file, IHDR first and whole, picture
// data present and not empty, and the size within the limits. stb_image is
// only handed files that pass.
bool CheckPngLayout(std::string_view bytes, int& width, int& height, std::string& error) {
  if (bytes.size() < kPngSignature.size() || bytes.substr(0, 8) != kPngSignature) {
    error = "not a PNG file (content pictures are PNG)";
    return false;
  }
  size_t at = kPngSignature.size();
  bool sawHeader = false, sawData = false, sawEnd = false;
  while (!sawEnd) {
    if (bytes.size() - at < 12) {
      error = "the PNG file is cut short";
      return false;
    }
    const uint32_t length = BigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length > bytes.size() - at - 12) {
      error = "the PNG chunk '" + std::string(type) + "' runs past the end of the file";
      return false;
    }
    if (!sawHeader) {
      if (type != "IHDR" || length != 13) {
        error = "the PNG file does not start with its header";
        return false;
      }
      const uint32_t w = BigEndian32(bytes, at + 8), h = BigEndian32(bytes, at + 12);
      if (w == 0 || h == 0) {
        error = "the PNG picture is empty (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
      }
      if (w > kMaxImageSide || h > kMaxImageSide || static_cast<int64_t>(w) * h > kMaxImagePixels) {
        error = "the PNG picture is " + std::to_string(w) + " x " + std::to_string(h) +
                ", larger than allowed (" + std::to_string(kMaxImageSide) + " on a side, " +
                std::to_string(kMaxImagePixels) + " pixels in all)";
        return false;
      }
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      sawHeader = true;
    } else if (type == "IDAT") {
      if (length == 0) {
        error = "the PNG file has an empty picture data chunk";
        return false;
      }
      sawData = true;
    } else if (type == "IEND") {
      sawEnd = true;
    }
    at += 12 + length;
  }
  if (!sawData) {
    error = "the PNG file holds no picture data";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeImageRgba(std::string_view bytes, DecodedImage& image, std::string& error,
                     size_t maxBytes) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = "the image file is too large";
    return false;
  }
  int headerWidth = 0, headerHeight = 0;
  if (!CheckPngLayout(bytes, headerWidth, headerHeight, error)) return false;
  // The picture is held twice for a moment (decoded, then as the texture).
  if (size_t(headerWidth) * size_t(headerHeight) * 4 > maxBytes) {
    error = "the " + std::to_string(headerWidth) + " x " + std::to_string(headerHeight) +
            " picture would take more than the " + std::to_string(maxBytes >> 20) +
            " MB of memory left to content";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    error = std::string("not a readable PNG (") + (reason ? reason : "unknown reason") + ")";
    return false;
  }
  if (width != headerWidth || height != headerHeight) {
    stbi_image_free(pixels);
    error = "not a readable PNG (the picture does not match its header)";
    return false;
  }
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace suntan
