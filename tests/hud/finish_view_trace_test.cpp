// The end of a won level as the program's trace shows it: the revealed tan
// stays in view, with nothing of the win page over the body, for at least two
// seconds after the level finishes, and the finish view frames the whole body;
// nor is any of the HUD's top (level plate, timer, pause, star counter).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kState = "LevelController.currentGameState";
// What the win page puts over the scene: its card and the ribbon above it.
const std::vector<std::string> kPage = {"Canvas/FinishPanel/WinPanel/Card",
                                        "Canvas/FinishPanel/WinPanel/Ribbon"};
// What the HUD keeps at the top of the screen during play, where the finish
// camera brings the head up and the confetti flies.
const std::vector<std::string> kTopOfTheHud = {"Canvas/GamePanel/LevelPlate",
                                               "Canvas/GamePanel/Timer",
                                               "Canvas/GamePanel/PauseButton", "Canvas/Currency"};
// The body's rect is compared with these bounds, so they must match the screen size the headless
// program reports rects for.
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;

// One scripted win. `body` is the object path whose rect must stay in view, and `frames` must
// reach at least 120 frames past the finish, or the count at the end falls short.
struct WonLevel {
  const char* name;
  const char* script;
  const char* body;
  std::optional<int> level;  // the content index a save resumes at; none: a fresh save
  int frames;
};

std::vector<json> Play(const WonLevel& play, const fs::path& folder) {
  fs::create_directories(folder / "save");
  if (play.level) {
    const std::string index = std::to_string(*play.level);
    std::ofstream(folder / "save" / "prefs.json")
        << R"({"level": {"int": )" << index << R"(}, "currentLevel": {"int": )" << index << "}}";
  }
  std::string command =
      "'" SUNTAN_PROGRAM "' --content '" SUNTAN_SOURCE_DIR "/content' --headless --frames " +
      std::to_string(play.frames) + " --input '" SUNTAN_TEST_DATA "/levels/" + play.script +
      "' --save-dir '" + (folder / "save").string() + "' --trace '" +
      (folder / "trace.jsonl").string() + "' --watch " + kState + " --watch-object " + play.body;
  for (const std::string& page : kPage) command += " --watch-object " + page;
  for (const std::string& hud : kTopOfTheHud) command += " --watch-object " + hud;
  return suntan::testing::RunForTrace(command, folder);
}

// Rects are x, y, width, height. The comparisons are strict, so rects that only touch do not
// overlap: [0, 0, 10, 10] and [10, 0, 5, 5] fail on 10 < 10.
bool Overlap(const json& a, const json& b) {
  const float ax = a[0], ay = a[1], aw = a[2], ah = a[3];
  const float bx = b[0], by = b[1], bw = b[2], bh = b[3];
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

class FinishView : public ::testing::TestWithParam<WonLevel> {};

TEST_P(FinishView, TheWinPageLeavesTheWholeBodyInView) {
  const WonLevel& play = GetParam();
  const fs::path folder =
      fs::temp_directory_path() /
      ("suntan-finish-view-" + std::string(play.name) + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const std::vector<json> frames = Play(play, folder);

  std::optional<int> finished, pageShown, covered, hudOverBody;
  std::string hudOver;
  for (const json& frame : frames) {
    if (frame["scene"] != 1 || !frame["objects"][play.body].is_object()) continue;
    const int number = frame["frame"];
    if (!finished && frame["watch"][kState] == "Finish") finished = number;
    if (!finished) continue;
    const json& body = frame["objects"][play.body]["rect"];
    if (body.is_null()) break;  // the next level's load has taken the body away
    for (const std::string& path : kTopOfTheHud) {
      const json& hud = frame["objects"][path];
      if (hudOverBody || !hud.is_object() || !hud["active"] || hud["rect"].is_null()) continue;
      if (Overlap(hud["rect"], body)) {
        hudOverBody = number;
        hudOver = path;
      }
    }
    for (const std::string& path : kPage) {
      const json& page = frame["objects"][path];
      if (!page.is_object() || !page["active"] || page["rect"].is_null()) continue;
      if (!pageShown) pageShown = number;
      if (!covered && Overlap(page["rect"], body)) covered = number;
      if (pageShown == number) {
        SCOPED_TRACE("frame " + std::to_string(number));
        EXPECT_GE(static_cast<float>(body[0]), 0);
        EXPECT_GE(static_cast<float>(body[1]), 0);
        EXPECT_LE(static_cast<float>(body[0]) + static_cast<float>(body[2]), kScreenWidth);
        EXPECT_LE(static_cast<float>(body[1]) + static_cast<float>(body[3]), kScreenHeight);
      }
    }
  }
  ASSERT_TRUE(finished) << "the level never finished";
  ASSERT_TRUE(pageShown) << "the win page never showed";
  const int inView = (covered ? *covered : frames.back()["frame"].get<int>()) - *finished;
  std::cout << play.name << ": Finish at frame " << *finished << ", win page at " << *pageShown
            << ", first frame over the body: " << (covered ? std::to_string(*covered) : "none")
            << " (" << inView << " frames in view)\n";
  EXPECT_GE(inView, 120);
  EXPECT_FALSE(covered) << "the page covers the body at frame " << *covered;
  EXPECT_FALSE(hudOverBody) << hudOver << " is over the body at frame " << *hudOverBody;
  fs::remove_all(folder);
}

// One level from a fresh save and one resumed at index 4. The names become part of the test names,
// so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    WonLevels, FinishView,
    ::testing::Values(WonLevel{"FirstLevel", "female_level0.json",
                               "BeachLounger/CharacterParent/Female", std::nullopt, 2150},
                      WonLevel{"MaleLevel", "male_level.json", "BeachLounger/CharacterParent/Male",
                               4, 1850}),
    [](const ::testing::TestParamInfo<WonLevel>& info) { return std::string(info.param.name); });

}  // namespace
