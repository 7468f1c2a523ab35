#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/load_error.h"

namespace suntan {

// Parses JSON text; on failure fills `error` with the line and column where
// the text stops making sense. `file` names the text in the error.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& file,
                                            LoadError& error);
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path,
                                           const std::string& file, LoadError& error);

// A whole file as bytes; false, with the reason, when it cannot be read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error);

}  // namespace suntan
