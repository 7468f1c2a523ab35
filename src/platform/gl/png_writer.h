#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan {

// Writes RGBA pixels, bottom row first as GlRenderer::ReadPixels() gives
// them, as a PNG with the top row first. False, with the reason, when the
// size does not match or the file cannot be written whole; a partly written
// file is removed.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace suntan
