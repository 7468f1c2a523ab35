// The suntan program on the real content, as a first-time player meets the
// first tutorial, read from its headless trace.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> RunFreshGame(const int frames, const fs::path& folder) {
  const fs::path trace = folder / "trace.jsonl";
  const std::string command =
      "'" SUNTAN_PROGRAM "' --content '" SUNTAN_SOURCE_DIR "/content' --headless --frames " +
      std::to_string(frames) + " --watch LevelController.currentTutorialType --save-dir '" +
      (folder / "save").string() + "' --trace '" + trace.string() + "' > '" +
      (folder / "out.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::vector<json> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

TEST(TutorialTrace, AFreshSaveShowsTheSwimSuitTutorialWhenTheFirstLevelLoads) {
  const fs::path folder =
      fs::temp_directory_path() / ("suntan-hud-trace-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<json> frames = RunFreshGame(4, folder);
  ASSERT_EQ(frames.size(), 4u);

  // The frame whose set-up resets the four flags also starts the tutorial,
  // which marks its own flag shown after them.
  int setUpFrame = -1;
  std::vector<std::pair<std::string, int>> flags;
  for (const json& frame : frames) {
    for (const json& write : frame["prefs"]) {
      if (!write.contains("int") || write["key"] == "MaterialIndex" ||
          write["key"] == "MaterialIndexMale")
        continue;
      flags.emplace_back(write["key"], write["int"].get<int>());
      setUpFrame = frame["frame"].get<int>();
    }
  }
  const std::vector<std::pair<std::string, int>> expected = {{"SwipeSwimSuit", 0},
                                                             {"DragStencil", 0},
                                                             {"DragSunCream", 0},
                                                             {"SwipeStencil", 0},
                                                             {"SwipeSwimSuit", 1}};
  EXPECT_EQ(flags, expected);
  ASSERT_GT(setUpFrame, 0);
  for (const json& frame : frames) {
    const bool started = frame["frame"].get<int>() >= setUpFrame;
    EXPECT_EQ(frame["watch"]["LevelController.currentTutorialType"],
              started ? "SwipeSwimSuit" : "Endless")
        << "frame " << frame["frame"];
  }
  EXPECT_EQ(frames.back()["scene"], 1);
  fs::remove_all(folder);
}

}  // namespace
