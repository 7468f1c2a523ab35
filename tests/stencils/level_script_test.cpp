// Plays the first level of the real content through the program, by pointer
// events alone: the swimsuit swipe, a press on the raised stencil that lifts
// it at once, a carry dropped too far away, a second press that lifts it
// again without any slide, and the drop that lays the stencil.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The strip as it opens, on the first level of each strip length (the
// layout depends on the length alone): the stencils far enough apart for a
// fingertip, all on the screen, one of them raised and marked, and no button
// over the strip (the "Done" button shows only once a stencil is laid).
TEST(StripLayout, EveryStripLengthIsLaidOutForFingers) {
  std::ifstream levelsIn(kContent + "/levels/levels.json");
  const json levels = json::parse(levelsIn)["levels"];
  ASSERT_FALSE(levels.empty());
  const fs::path folder = fs::temp_directory_path() / ("suntan-strips-" + std::to_string(getpid()));
  const char* done = "Canvas/GamePanel/DoneButton";
  const char* mark = "Props/StencilBG/ActiveSlot";
  std::vector<size_t> lengthsSeen;
  for (size_t index = 0; index < levels.size(); ++index) {
    const size_t length = levels[index]["stencils"].size();
    if (std::find(lengthsSeen.begin(), lengthsSeen.end(), length) != lengthsSeen.end()) continue;
    lengthsSeen.push_back(length);
    SCOPED_TRACE(index);
    fs::remove_all(folder);
    fs::create_directories(folder / "save");
    std::ofstream(folder / "save" / "prefs.json")
        << R"({"level": {"int": )" << index << R"(}, "currentLevel": {"int": )" << index << "}}";
    std::vector<std::string> strip;
    for (const json& stencil : levels[index]["stencils"]) {
      std::ifstream templateIn(kContent + "/" +
                               stencil["stencilPref"]["template"].get<std::string>());
      strip.push_back("Props/StencilBG/StencilContainer/" +
                      json::parse(templateIn)["name"].get<std::string>());
    }
    std::string command =
        "'" + kProgram + "' --headless --frames 200 --content '" + kContent + "' --input '" +
        std::string(SUNTAN_TEST_DATA) + "/stencils/swimsuit_swipe.json' --save-dir '" +
        (folder / "save").string() + "' --trace '" + (folder / "trace.jsonl").string() +
        "' --watch InteractionController.currentStencil --watch-object " + done +
        " --watch-object " + mark;
    for (const std::string& path : strip) command += " --watch-object " + path;
    command += " > /dev/null 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::ifstream in(folder / "trace.jsonl");
    json last;
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) last = json::parse(line);
    ASSERT_FALSE(last.is_null());
    const json& objects = last["objects"];
    std::vector<float> xs;
    for (const std::string& path : strip) {
      const json& screen = objects[path]["screen"];
      EXPECT_GT(screen[0].get<float>(), 36) << path;
      EXPECT_LT(screen[0].get<float>(), 540 - 36) << path;
      EXPECT_GT(screen[1].get<float>(), 20) << path << " stands on the screen";
      xs.push_back(screen[0].get<float>());
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 84) << "72 px and a gap";
    EXPECT_FALSE(objects[done]["active"].get<bool>());
    const int active = last["watch"]["InteractionController.currentStencil"]["id"].get<int>();
    EXPECT_NEAR(objects[mark]["screen"][0].get<float>(),
                objects[strip[active]]["screen"][0].get<float>(), 1)
        << "the slot's glow is under the raised stencil";
  }
  EXPECT_EQ(lengthsSeen.size(), 3u) << "strips of two, three and four";
  fs::remove_all(folder);
}

// The second level (content index 1, a strip of three) shows the slide hint
// once: it names the gesture, goes at the first slide, and its flag keeps it
// from showing again.
TEST(SlideHint, ShowsOnceOnTheFirstLevelWithAChoiceAndGoesAtTheFirstSlide) {
  const fs::path folder = fs::temp_directory_path() / ("suntan-hint-" + std::to_string(getpid()));
  const char* panel = "Canvas/TutorialPanel/SwipeTutorialPanel";
  const char* label = "Canvas/TutorialPanel/SwipeTutorialPanel/Hint/Label:TextLabel.text";
  const char* other = "Props/StencilBG/StencilContainer/StencilCircle";  // not the raised one
  auto run = [&](const std::string& prefs, const json& script) {
    fs::remove_all(folder);
    fs::create_directories(folder / "save");
    std::ofstream(folder / "save" / "prefs.json") << prefs;
    std::ofstream(folder / "input.json") << script.dump();
    const std::string command =
        "'" + kProgram + "' --headless --frames 320 --content '" + kContent + "' --input '" +
        (folder / "input.json").string() + "' --save-dir '" + (folder / "save").string() +
        "' --trace '" + (folder / "trace.jsonl").string() + "' --watch '" + label +
        "' --watch-object " + panel + " --watch-object " + other + " > /dev/null 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::vector<json> frames;
    std::ifstream in(folder / "trace.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) frames.push_back(json::parse(line));
    return frames;
  };
  auto shown = [&](const json& frame) {
    const json& seen = frame["objects"][panel];
    return !seen.is_null() && seen["active"].get<bool>();
  };
  const std::string secondLevel = R"({"level": {"int": 1}, "currentLevel": {"int": 1}})";
  std::ifstream swipeIn(std::string(SUNTAN_TEST_DATA) + "/stencils/swimsuit_swipe.json");
  json script = json::parse(swipeIn);

  std::vector<json> frames = run(secondLevel, script);
  ASSERT_EQ(frames.size(), 320u);
  const json& settled = frames[249];  // frame 250: the strip is in, the hint showing
  ASSERT_TRUE(shown(settled));
  EXPECT_EQ(settled["watch"][label], "Slide the strip to pick a stencil");
  bool flagged = false;
  for (const json& frame : frames)
    for (const json& write : frame["prefs"])
      flagged = flagged || (write.value("key", "") == "SwipeStencil" && write.value("int", 0) == 1);
  EXPECT_TRUE(flagged);

  // A press on another stencil of the strip, dragged sideways.
  const json& at = settled["objects"][other]["screen"];
  const int x = static_cast<int>(at[0].get<float>());
  const int y = static_cast<int>(at[1].get<float>());
  script.push_back({{"frame", 250}, {"pointer", "down"}, {"x", x}, {"y", y}});
  for (int i = 1; i <= 10; ++i)
    script.push_back({{"frame", 250 + i}, {"pointer", "move"}, {"x", x + 6 * i}, {"y", y}});
  script.push_back({{"frame", 270}, {"pointer", "up"}});
  frames = run(secondLevel, script);
  int hidden = 0;
  for (const json& frame : frames)
    if (!hidden && frame["frame"].get<int>() > 250 && !shown(frame))
      hidden = frame["frame"].get<int>();
  EXPECT_GT(hidden, 250);
  EXPECT_LE(hidden, 256) << "the hint goes once the finger has slid the strip a little";

  frames = run(R"({"level": {"int": 1}, "currentLevel": {"int": 1}, "SwipeStencil": {"int": 1}})",
               script);
  for (const json& frame : frames) EXPECT_FALSE(shown(frame)) << "frame " << frame["frame"];
  fs::remove_all(folder);
}

}  // namespace
