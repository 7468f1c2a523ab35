#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace suntan::testing {

// A content folder of its own for one test, removed afterwards:
// <temp>/suntan-XXXXXX/content, with room beside it for files outside it.
class TempContent {
 public:
  TempContent() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suntan-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    base_ = made ? std::filesystem::path(made) : std::filesystem::path(pattern);
    std::filesystem::create_directories(folder());
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  std::filesystem::path base() const { return base_; }
  std::filesystem::path folder() const { return base_ / "content"; }

  // `path` relative to the content folder; "../x" lands beside it.
  void Write(std::string_view path, std::string_view text) const {
    const std::filesystem::path file = folder() / std::filesystem::path(path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // The usual game.json with the given scene list.
  void WriteGame(std::string_view scenesJson = R"(["scenes/main.json"])") const {
    Write("game.json", std::string(R"({"scenes": )") + std::string(scenesJson) +
                           R"(, "referenceScreen": [540, 960], "frameRate": 60})");
  }

 private:
  std::filesystem::path base_;
};

}  // namespace suntan::testing
