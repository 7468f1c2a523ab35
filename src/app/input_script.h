#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drivers/headless/headless_driver.h"

namespace suntan {

// A pointer script for the headless driver: a JSON list of
//   {"frame": 12, "pointer": "down", "x": 270, "y": 480}
// with "down", "move" or "up", in screen pixels with the origin at the
// bottom-left. An event without "x" and "y" keeps the position of the one
// before. Returns an empty string on success, else what is wrong and where.
std::string ParseInputScript(std::string_view text, std::vector<PointerEvent>& events);
std::string ReadInputScript(const std::filesystem::path& file, std::vector<PointerEvent>& events);

}  // namespace suntan
