#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan::testing {

// A PNG file's bytes from RGBA pixels, the top row first (as image files hold them).
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgbaTopFirst);

// A PNG of one colour.
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace suntan::testing
