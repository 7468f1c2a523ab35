// Plays whole levels of the real content through the program, by pointer
// events alone, from the load to the win page's next control: the first
// level on a fresh save with its tutorials, and a male level that a saved
// progress names. The trace shows the level's course: the stage texts, the
// cream filling the slider, the reveal, the win and the sounds in order, and
// how much skin each laid stencil let the cream reach.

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

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kProgram = SUNTAN_PROGRAM;
const std::string kContent = std::string(SUNTAN_SOURCE_DIR) + "/content";
const std::string kScripts = std::string(SUNTAN_TEST_DATA) + "/levels/";

const char* kState = "LevelController.currentGameState";
const char* kStageText = "CanvasController.stageText";
const char* kAccuracy = "CanvasController.accuracyRate";
const char* kSlider = "CanvasController.sliderValue";
const char* const kTimerText = "Canvas/GamePanel/Timer:TextLabel.text";

// The kind of level a script was written for: its sex, its strip (which
// stencils are correct, in strip order) and how many it needs.
struct LevelShape {
  bool isMale;
  std::vector<bool> correct;
  int correctStencilCount;
};

struct LevelPlay {
  const char* name;
  const char* script;
  std::optional<LevelShape> shape;  // none: the first level on a fresh save
  int frames;
  std::vector<std::string> stageTexts;  // each text as it first shows, in order
  std::vector<std::string> sounds;      // every sound started, in order
};

void PrintTo(const LevelPlay& play, std::ostream* out) {
  *out << play.name;
}

json Levels() {
  std::ifstream in(kContent + "/levels/levels.json");
  return json::parse(in)["levels"];
}

// The index of the first level of the level list past the first with this
// shape, so that the script plays whatever level the list puts there.
std::optional<int> FindLevel(const LevelShape& shape) {
  const json levels = Levels();
  for (size_t i = 1; i < levels.size(); ++i) {
    const json& level = levels[i];
    std::vector<bool> correct;
    for (const json& stencil : level["stencils"])
      correct.push_back(stencil.value("isCorrectStencil", false));
    if (level.value("isMale", false) == shape.isMale && correct == shape.correct &&
        level["correctStencilCount"] == shape.correctStencilCount)
      return static_cast<int>(i);
  }
  return std::nullopt;
}

// The trace's name for the record of each correct stencil of the level once
// it is laid: the laid copy carries its template's root name.
std::vector<std::string> LaidRecords(const int level) {
  std::vector<std::string> watches;
  const json levels = Levels();
  for (const json& stencil : levels.at(level).at("stencils")) {
    if (!stencil.value("isCorrectStencil", false)) continue;
    std::ifstream in(kContent + "/" + stencil["stencilPref"]["template"].get<std::string>());
    watches.push_back("TargetStencilContainer/" + json::parse(in)["name"].get<std::string>() +
                      ":StencilController.currentStencil");
  }
  return watches;
}

std::vector<json> Play(const LevelPlay& play, const std::optional<int> level,
                       const fs::path& folder) {
  fs::create_directories(folder / "save");
  if (level) {
    const std::string index = std::to_string(*level);
    std::ofstream(folder / "save" / "prefs.json")
        << R"({"level": {"int": )" << index << R"(}, "currentLevel": {"int": )" << index << "}}";
  }
  std::string command = "'" + kProgram + "' --headless --frames " + std::to_string(play.frames) +
                        " --content '" + kContent + "' --input '" + kScripts + play.script +
                        "' --save-dir '" + (folder / "save").string() + "' --trace '" +
                        (folder / "trace.jsonl").string() + "'";
  for (const char* watch : {kState, kStageText, kAccuracy, kSlider, kTimerText})
    command += std::string(" --watch ") + watch;
  for (const std::string& watch : LaidRecords(level.value_or(0)))
    command += " --watch '" + watch + "'";
  return suntan::testing::RunForTrace(command, folder);
}

std::optional<int> FirstFrameWithSound(const std::vector<json>& frames, const std::string& sound) {
  for (const json& frame : frames)
    for (const json& started : frame.value("sound", json::array()))
      if (started == sound) return frame["frame"].get<int>();
  return std::nullopt;
}

const std::vector<LevelPlay> kPlays = {
    {"FirstLevelOnAFreshSave",
     "female_level0.json",
     std::nullopt,
     1460,
     {"1/1"},
     {"beach_music", "swimsuit_swipe", "lift", "drop_laid", "cream_loop", "slider_full",
      "stencil_swipe", "reveal_shimmer", "win", "star_pop", "star_pop", "star_pop", "button_tap"}},
    {"AMaleLevel",
     "male_level.json",
     LevelShape{true, {true, false}, 1},
     1400,
     {"1/1"},
     {"beach_music", "lift", "drop_laid", "cream_loop", "slider_full", "stencil_swipe",
      "reveal_shimmer", "win", "star_pop", "star_pop", "star_pop", "button_tap"}},
    {"ALevelOfTwoStencils",
     "two_stencil_level.json",
     LevelShape{false, {true, true, false}, 2},
     2650,
     {"1/2", "2/2"},
     {"beach_music", "swimsuit_swipe", "slide_tick",    "lift",          "drop_laid",
      "cream_loop",  "slider_full",    "stencil_swipe", "slide_tick",    "lift",
      "drop_laid",   "cream_loop",     "slider_full",   "stencil_swipe", "reveal_shimmer",
      "win",         "star_pop",       "star_pop",      "star_pop",      "button_tap"}},
};

class WholeLevel : public testing::TestWithParam<LevelPlay> {};

TEST_P(WholeLevel, IsPlayedToTheWinByPointerAlone) {
  const LevelPlay& play = GetParam();
  const fs::path folder = fs::temp_directory_path() / ("suntan-level-" + std::string(play.name) +
                                                       "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  std::optional<int> level;
  if (play.shape) {
    level = FindLevel(*play.shape);
    ASSERT_TRUE(level) << "the level list has no level of the shape " << play.script
                       << " was written for";
  }
  const std::vector<json> frames = Play(play, level, folder);
  ASSERT_EQ(frames.size(), static_cast<size_t>(play.frames));

  // The level as it played, up to the next control's reload.
  std::vector<std::string> stageTexts;
  std::vector<std::string> sounds;
  std::vector<std::string> timerTexts;  // from the frame the reveal begins
  std::optional<int> finish;
  std::optional<int> full;
  std::optional<int> reload;
  json won;
  for (const json& frame : frames) {
    const int n = frame["frame"].get<int>();
    for (const json& started : frame.value("sound", json::array()))
      sounds.push_back(started.get<std::string>());
    if (n > 1 && !frame["load"].empty()) {
      reload = n;
      break;
    }
    const json& watch = frame["watch"];
    const std::string text =
        watch[kStageText].is_string() ? watch[kStageText].get<std::string>() : std::string();
    if (!text.empty() && (stageTexts.empty() || stageTexts.back() != text))
      stageTexts.push_back(text);
    if (!full && watch[kSlider] == 1) full = n;
    const std::string timer =
        watch[kTimerText].is_string() ? watch[kTimerText].get<std::string>() : std::string();
    if (!finish && !sounds.empty() && sounds.back() == "reveal_shimmer" && timerTexts.empty())
      timerTexts.push_back(timer);
    else if (!finish && !timerTexts.empty() && timerTexts.back() != timer)
      timerTexts.push_back(timer);
    if (!finish && watch[kState] == "Finish") {
      finish = n;
      // Every correct stencil laid and creamed all over: a stencil whose
      // count is lost or left short shows here long before it reaches zero.
      EXPECT_GE(watch[kAccuracy].get<float>(), 99) << "the accuracy is stored as the level ends";
      // The laid sheet keeps the cream to its opening. The stream comes in at
      // a slant from a moving bottle, so through the floating sheet it
      // reaches up to a third more skin than the baked count, which looks
      // straight down; without the sheet's mask the whole patch rubbed is
      // creamed, five to nine times the count.
      for (const std::string& laid : LaidRecords(level.value_or(0))) {
        ASSERT_TRUE(watch[laid].is_object()) << laid << " is laid as the level ends";
        const float creamed = watch[laid]["paintedUVCount"].get<float>() /
                              watch[laid]["paintableUVCount"].get<float>();
        EXPECT_GE(creamed, 0.99f) << laid;
        EXPECT_LE(creamed, 2.0f) << laid << ": cream beyond the opening";
      }
    }
    for (const json& event : frame["analytics"])
      if (event["status"] == "Complete") won = event;
  }
  ASSERT_TRUE(full) << "the cream fills the slider";
  ASSERT_TRUE(finish) << "the level reaches Finish";
  EXPECT_LT(*full, *finish);
  EXPECT_FALSE(won.is_null()) << "FinishLevel(true): the win page sends Complete";
  EXPECT_EQ(stageTexts, play.stageTexts);
  EXPECT_EQ(sounds, play.sounds);

  // The reveal repaints four rows a frame: from its first frame, 257 frames
  // to the one that sets Finish.
  const std::optional<int> reveal = FirstFrameWithSound(frames, "reveal_shimmer");
  ASSERT_TRUE(reveal);
  EXPECT_EQ(*finish - *reveal, 257);
  // The HUD's timer counts the reveal down and reads 00:00 as it ends.
  EXPECT_EQ(timerTexts, (std::vector<std::string>{"00:04", "00:03", "00:02", "00:01", "00:00"}));

  EXPECT_TRUE(reload) << "the next control loads the next level";
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(LevelPlay, WholeLevel, testing::ValuesIn(kPlays),
                         [](const testing::TestParamInfo<LevelPlay>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
