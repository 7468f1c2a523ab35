#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan {

// Encodes RGBA pixels as a PNG with the top row first; `bottomRowFirst`
// says which way round the pixels are given. False when the size does not
// match or stb cannot encode them.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgba, bool bottomRowFirst,
               std::string& png);

// Writes RGBA pixels, bottom row first as GlRenderer::ReadPixels() gives
// them, as a PNG with the top row first. False, with the reason, when the
// size does not match or the file cannot be written whole; a partly written
// file is removed.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace suntan
