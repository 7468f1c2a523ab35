#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/load_error.h"

namespace suntan {

// Content JSON nests objects a few hundred levels at most (a scene's
// children, the templates they copy); anything deeper is refused before it is
// parsed, so no walk over a parsed document can run out of stack.
inline constexpr int kMaxJsonDepth = 512;
// The most one JSON file of content may hold: a level list of thousands of
// levels is a few megabytes.
inline constexpr size_t kMaxJsonFileBytes = size_t{8} << 20;
// The most a file of any kind may hold when read whole (a picture, a mesh, a
// clip), before the asset budget has its say.
inline constexpr size_t kMaxFileBytes = size_t{256} << 20;

// Parses JSON text; on failure fills `error` with the line and column where
// the text stops making sense. `file` names the text in the error. Text nested
// deeper than `maxDepth` is refused at the bracket that goes too deep.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& file,
                                            LoadError& error, int maxDepth = kMaxJsonDepth);
// A JSON file of at most `maxBytes`, read and parsed as ParseJsonText does.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path,
                                           const std::string& file, LoadError& error,
                                           size_t maxBytes = kMaxJsonFileBytes);

// The byte (counted from 0) of the first bracket of `text` that opens a
// level deeper than `maxDepth`, outside strings; none when the text keeps within.
std::optional<size_t> JsonTooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth);

// A whole regular file of at most `maxBytes` as bytes; false, with the reason,
// when it cannot be read. A FIFO, a device or a directory is refused without
// being opened for a blocking read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error,
                   size_t maxBytes = kMaxFileBytes);

}  // namespace suntan
