#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace suntan {
class TypeRegistry;
}

namespace suntan::fuzz {

inline std::string_view Text(const uint8_t* data, const size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A scratch copy of the shipped content folder for this process, made once:
// harnesses write the file under test into it, so everything else it names
// (templates, meshes, textures) is the real thing.
const std::filesystem::path& ScratchContent();

void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// Every type of the game, registered once for the process.
TypeRegistry& GameRegistry();

// The log stays quiet: load errors are expected, and printing them is slow.
void QuietLog();

}  // namespace suntan::fuzz
