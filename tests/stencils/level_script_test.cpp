// Plays the first level of the real content through the program, by pointer
// events alone: the swimsuit swipe, a press on the raised stencil whose first
// move towards the body lifts it, a carry dropped too far away, a second
// press and drag that lifts it again without any slide, and the drop over
// the drop target that lays the stencil.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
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
      << "the first drag of the level towards the body lifts the raised stencil";
  const auto rejected = FirstFrame(frames, copy, "DestroyStencilContainer/StencilHeart");
  EXPECT_EQ(rejected, 225) << "released too far from the target";
  const auto liftedAgain = FirstFrame(frames, copy, "StencilHeart", 226);
  EXPECT_EQ(liftedAgain, 280) << "after a rejected drop the next drag lifts again";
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

// The program run on a save of its own with a pointer script; the trace's
// lines in order.
std::vector<json> RunScript(const fs::path& folder, const std::string& prefs, const json& script,
                            const int frames, const std::string& screen,
                            const std::vector<std::string>& objects) {
  fs::remove_all(folder);
  fs::create_directories(folder / "save");
  std::ofstream(folder / "save" / "prefs.json") << prefs;
  std::ofstream(folder / "input.json") << script.dump();
  std::string command =
      "'" + kProgram + "' --headless --frames " + std::to_string(frames) + " --screen " + screen +
      " --content '" + kContent + "' --input '" + (folder / "input.json").string() +
      "' --save-dir '" + (folder / "save").string() + "' --trace '" +
      (folder / "trace.jsonl").string() + "' --watch InteractionController.currentStencilObject";
  for (const std::string& path : objects) command += " --watch-object '" + path + "'";
  command += " > /dev/null 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
  std::vector<json> lines;
  std::ifstream in(folder / "trace.jsonl");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

// The carried copy keeps under the finger, 1:1 on the screen, wherever the
// finger goes over the body: a dozen points over the female and the male
// body on three screen shapes, each held until the copy settles. Let go off
// the body, the copy flies back.
TEST(CarryUnderFinger, TheCopySettlesUnderTheFingerOnEveryScreen) {
  struct Body {
    int content;
    const char* path;
    const char* copy;  // the carried copy, at the scene root
    const char* strip;
    bool female;
  };
  const Body bodies[] = {
      {0, "BeachLounger/CharacterParent/Female/Body", "StencilHeart",
       "Props/StencilBG/StencilContainer/StencilHeart", true},
      {4, "BeachLounger/CharacterParent/Male/Body", "StencilMoon",
       "Props/StencilBG/StencilContainer/StencilMoon", false},
  };
  const char* screens[][2] = {{"540x960", "540"}, {"1080x2400", "1080"}, {"720x1280", "720"}};
  const fs::path folder = fs::temp_directory_path() / ("suntan-carry-" + std::to_string(getpid()));
  constexpr int kSettled = 260;  // the strip is in by then on every screen
  constexpr int kHold = 40;
  for (const Body& body : bodies) {
    for (const auto& screen : screens) {
      SCOPED_TRACE(std::string(body.copy) + " on " + screen[0]);
      const std::string prefs = R"({"level": {"int": )" + std::to_string(body.content) +
                                R"(}, "currentLevel": {"int": )" + std::to_string(body.content) +
                                "}}";
      json script = json::array();
      if (body.female) {
        std::ifstream swipeIn(std::string(SUNTAN_TEST_DATA) + "/stencils/swimsuit_swipe.json");
        script = json::parse(swipeIn);
      }
      std::vector<json> lines =
          RunScript(folder, prefs, script, kSettled, screen[0], {body.path, body.strip});
      ASSERT_EQ(lines.size(), static_cast<size_t>(kSettled));
      const json& seen = lines.back()["objects"];
      const json& rect = seen[body.path]["rect"];
      ASSERT_FALSE(rect.is_null());
      const float left = rect[0], bottom = rect[1], width = rect[2], height = rect[3];
      const float stripX = seen[body.strip]["screen"][0], stripY = seen[body.strip]["screen"][1];
      const float screenHeight =
          std::stof(std::string(screen[0]).substr(std::string(screen[0]).find('x') + 1));

      // A press on the raised stencil, a drag up towards the body, then a
      // dozen points over the body's screen rect, each held still.
      int frame = kSettled + 1;
      script.push_back({{"frame", frame}, {"pointer", "down"}, {"x", stripX}, {"y", stripY}});
      script.push_back({{"frame", frame + 1},
                        {"pointer", "move"},
                        {"x", stripX},
                        {"y", stripY + 0.05f * screenHeight}});
      frame += 2;
      std::vector<std::pair<int, json>> holds;
      for (const float u : {0.3f, 0.5f, 0.7f})
        for (const float v : {0.2f, 0.4f, 0.6f, 0.8f}) {
          const json at = {left + u * width, bottom + v * height};
          script.push_back({{"frame", frame}, {"pointer", "move"}, {"x", at[0]}, {"y", at[1]}});
          frame += kHold;
          holds.emplace_back(frame - 1, at);
        }
      // Let go at the screen's corner, off the body.
      script.push_back({{"frame", frame}, {"pointer", "move"}, {"x", 4}, {"y", screenHeight - 4}});
      script.push_back({{"frame", frame + kHold}, {"pointer", "up"}});
      const int end = frame + kHold + 10;
      lines = RunScript(folder, prefs, script, end, screen[0], {body.copy});
      ASSERT_EQ(lines.size(), static_cast<size_t>(end));
      for (const auto& [at, finger] : holds) {
        const json& copy = lines[static_cast<size_t>(at - 1)]["objects"][body.copy];
        ASSERT_FALSE(copy.is_null()) << "frame " << at;
        const float dx = copy["screen"][0].get<float>() - finger[0].get<float>();
        const float dy = copy["screen"][1].get<float>() - finger[1].get<float>();
        EXPECT_LT(std::hypot(dx, dy), 12.0f)
            << "finger at " << finger.dump() << ", copy at " << copy["screen"].dump();
      }
      EXPECT_EQ(lines.back()["watch"]["InteractionController.currentStencilObject"],
                std::string("DestroyStencilContainer/") + body.copy)
          << "let go off the body, the copy flies back";
    }
  }
  fs::remove_all(folder);
}

// A press and release on the raised stencil with no drag lays nothing, on
// the first stencil of every level, whatever the drop radius takes in.
TEST(TapOnStencil, ATapOnTheRaisedStencilLaysNothingOnAnyLevel) {
  std::ifstream levelsIn(kContent + "/levels/levels.json");
  const json levels = json::parse(levelsIn)["levels"];
  const fs::path folder = fs::temp_directory_path() / ("suntan-tap-" + std::to_string(getpid()));
  constexpr int kSettled = 260;
  std::ifstream swipeIn(std::string(SUNTAN_TEST_DATA) + "/stencils/swimsuit_swipe.json");
  const json swipe = json::parse(swipeIn);
  const char* slot = "Props/StencilBG/ActiveSlot";
  for (size_t index = 0; index < levels.size(); ++index) {
    SCOPED_TRACE(index);
    const std::string prefs = R"({"level": {"int": )" + std::to_string(index) +
                              R"(}, "currentLevel": {"int": )" + std::to_string(index) + "}}";
    json script = levels[index]["isMale"].get<bool>() ? json::array() : swipe;
    std::vector<json> lines = RunScript(folder, prefs, script, kSettled, "540x960", {slot});
    ASSERT_EQ(lines.size(), static_cast<size_t>(kSettled));
    // The raised stencil stands over the slot's glow.
    const json& at = lines.back()["objects"][slot]["screen"];
    const float x = at[0].get<float>(), y = at[1].get<float>() + 6;
    script.push_back({{"frame", kSettled + 1}, {"pointer", "down"}, {"x", x}, {"y", y}});
    script.push_back({{"frame", kSettled + 3}, {"pointer", "up"}});
    lines = RunScript(folder, prefs, script, kSettled + 60, "540x960", {});
    ASSERT_EQ(lines.size(), static_cast<size_t>(kSettled + 60));
    for (const json& line : lines)
      ASSERT_TRUE(line["watch"]["InteractionController.currentStencilObject"].is_null())
          << "frame " << line["frame"] << ": a copy was made";
  }
  fs::remove_all(folder);
}

}  // namespace
