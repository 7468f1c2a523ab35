#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan {

// Writes RGBA pixels, bottom row first as GlRenderer::ReadPixels() gives
// them, as a PNG with the top row first. False when the file cannot be
// written or the size does not match.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace suntan
