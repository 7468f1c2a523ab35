// Plays the first level of the real content through the program, by pointer
// events alone: the swimsuit swipe, a press on the raised stencil that lifts
// it at once, a carry dropped too far away, a second press that lifts it
// again without any slide, and the drop that lays the stencil.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kProgram = SUNTAN_PROGRAM;
const std::string kContent = std::string(SUNTAN_SOURCE_DIR) + "/content";
const std::string kScript = std::string(SUNTAN_TEST_DATA) + "/stencils/level0_input.json";

const char* kWatches[] = {"LevelController.currentGameState",
                          "InteractionController.currentStencilObject",
                          "InteractionController.movableStencil", "CanvasController.stageText"};

std::vector<json> PlayLevel0(const fs::path& folder) {
  std::string command = "'" + kProgram + "' --headless --frames 420 --content '" + kContent +
                        "' --input '" + kScript + "' --save-dir '" + (folder / "save").string() +
                        "' --trace '" + (folder / "trace.jsonl").string() + "'";
  for (const char* watch : kWatches) command += std::string(" --watch ") + watch;
  command += " > '" + (folder / "out.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::vector<json> frames;
  std::ifstream in(folder / "trace.jsonl");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) frames.push_back(json::parse(line));
  return frames;
}

// The first frame from `from` on whose watched field reads `value`.
std::optional<int> FirstFrame(const std::vector<json>& frames, const char* field, const json& value,
                              const int from = 1) {
  for (const json& frame : frames) {
    const int n = frame["frame"].get<int>();
    if (n >= from && frame["watch"][field] == value) return n;
  }
  return std::nullopt;
}

TEST(LevelScript, TheFirstLevelIsPlayedToALaidStencilByPointerAlone) {
  const fs::path folder = fs::temp_directory_path() / ("suntan-level0-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<json> frames = PlayLevel0(folder);
  ASSERT_EQ(frames.size(), 420u);

  const char* state = "LevelController.currentGameState";
  const char* copy = "InteractionController.currentStencilObject";
  EXPECT_EQ(frames[1]["watch"][state], "TakingOfShirt");
  EXPECT_EQ(frames[1]["watch"]["CanvasController.stageText"], "1/1");
  const auto puzzle = FirstFrame(frames, state, "StencilPuzzle");
  ASSERT_TRUE(puzzle) << "the swimsuit swipe opens the stencil stage";
  EXPECT_LT(*puzzle, 100);

  EXPECT_EQ(FirstFrame(frames, copy, "StencilHeart"), 180)
      << "the first press of the level lifts the raised stencil, the copy made at once";
  const auto rejected = FirstFrame(frames, copy, "DestroyStencilContainer/StencilHeart");
  EXPECT_EQ(rejected, 225) << "released too far from the target";
  const auto liftedAgain = FirstFrame(frames, copy, "StencilHeart", 226);
  EXPECT_EQ(liftedAgain, 280) << "after a rejected drop the next press lifts again";
  const auto laid = FirstFrame(frames, copy, "TargetStencilContainer/StencilHeart");
  EXPECT_EQ(laid, 340);
  EXPECT_EQ(frames.back()["watch"]["CanvasController.stageText"], "1/1");

  // On the first level the laying stops the stencil tutorial, which puts the
  // state back to the puzzle, and starts the sun-cream tutorial, which writes
  // its flag; the press on the bottle then moves on to the cream.
  EXPECT_EQ(frames[340 - 1]["watch"][state], "StencilPuzzle");  // frame 340
  std::optional<int> dragSunCream;
  for (const json& frame : frames)
    for (const json& write : frame["prefs"])
      if (write.value("key", "") == "DragSunCream" && write.value("int", 0) == 1)
        dragSunCream = frame["frame"].get<int>();
  EXPECT_EQ(dragSunCream, 340);

  fs::remove_all(folder);
}

}  // namespace
