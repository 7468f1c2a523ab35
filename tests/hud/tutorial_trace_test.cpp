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

// Runs the program as a child process with an empty save folder and gives back its trace, one JSON
// value for each line and so for each frame.
std::vector<json> RunFreshGame(const int frames, const fs::path& folder) {
  const fs::path trace = folder / "trace.jsonl";
  // The two macros are string literals that the compiler joins with their neighbours. Paths stand
  // in single quotes for the shell, and both output streams go to a file beside the trace.
  const std::string command =
      "'" SUNTAN_PROGRAM "' --content '" SUNTAN_SOURCE_DIR "/content' --headless --frames " +
      std::to_string(frames) + " --watch LevelController.currentTutorialType --save-dir '" +
      (folder / "save").string() + "' --trace '" + trace.string() + "' > '" +
      (folder / "out.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  // system() gives a wait status and not the exit code, so it has to be taken apart. This is an
  // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::vector<json> lines;
  std::ifstream in(trace);
  // Empty lines are passed over, since parsing an empty string would throw.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

TEST(TutorialTrace, AFreshSaveShowsTheSwimSuitTutorialWhenTheFirstLevelLoads) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path folder =
      fs::temp_directory_path() / ("suntan-hud-trace-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same id may have left. An old save here would mean the
  // game is no longer a first start.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<json> frames = RunFreshGame(4, folder);
  ASSERT_EQ(frames.size(), 4u);

  // The frame whose set-up resets the four flags also starts the tutorial,
  // which marks its own flag shown after them.
  int setUpFrame = -1;
  // A list and not a map, because both order and repeats matter: SwipeSwimSuit is written twice,
  // first 0 and then 1.
  std::vector<std::pair<std::string, int>> flags;
  for (const json& frame : frames) {
    for (const json& write : frame["prefs"]) {
      // Keeps the integer writes and leaves out the two material indexes, which are not tutorial
      // flags.
      if (!write.contains("int") || write["key"] == "MaterialIndex" ||
          write["key"] == "MaterialIndexMale")
        continue;
      flags.emplace_back(write["key"], write["int"].get<int>());
      // Ends up as the frame of the last flag written. It stays at -1 if there was none, which the
      // ASSERT further down catches.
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
    // The type must change in the very frame that writes the flags: Endless in the frames before
    // it, SwipeSwimSuit from that frame on.
    const bool started = frame["frame"].get<int>() >= setUpFrame;
    EXPECT_EQ(frame["watch"]["LevelController.currentTutorialType"],
              started ? "SwipeSwimSuit" : "Endless")
        << "frame " << frame["frame"];
  }
  EXPECT_EQ(frames.back()["scene"], 1);
  fs::remove_all(folder);
}

// The first level played as a new player plays it (the script of the level
// play tests): each tutorial names its gesture, hides in the frame the player
// does it, and none shows once the reveal has begun.
TEST(TutorialTrace, EachTutorialNamesItsGestureAndHidesWhenItIsDone) {
  const fs::path folder =
      fs::temp_directory_path() / ("suntan-hud-tutorials-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string script = SUNTAN_TEST_DATA "/levels/female_level0.json";
  const char* panel = "Canvas/TutorialPanel/SwipeTutorialPanel";
  const char* label = "Canvas/TutorialPanel/SwipeTutorialPanel/Hint/Label:TextLabel.text";
  const char* hand = "Canvas/TutorialPanel/HandIcon";
  const fs::path trace = folder / "trace.jsonl";
  const std::string command =
      "'" SUNTAN_PROGRAM "' --content '" SUNTAN_SOURCE_DIR
      "/content' --headless --frames 1250 --input '" +
      script + "' --watch '" + label + "' --watch InteractionController.isDropped --watch-object " +
      panel + " --watch-object " + hand + " --save-dir '" + (folder / "save").string() +
      "' --trace '" + trace.string() + "' > '" + (folder / "out.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
  std::ifstream in(trace);
  std::vector<json> frames;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) frames.push_back(json::parse(line));
  std::ifstream scriptIn(script);
  std::vector<int> presses;  // the swipe, the lift, the press on the bottle
  for (const json& event : json::parse(scriptIn))
    if (event["pointer"] == "down") presses.push_back(event["frame"].get<int>());
  ASSERT_GE(presses.size(), 3u);
  // The lift: the first frame that carries a copy, a few frames into the
  // drag that follows the press on the stencil.
  int lift = 0;
  for (const json& frame : frames)
    if (!lift && frame["watch"]["InteractionController.isDropped"] == true)
      lift = frame["frame"].get<int>();
  EXPECT_GT(lift, presses[1]);
  EXPECT_LT(lift, presses[1] + 5);

  struct Shown {
    int first = 0;
    int last = 0;
  };
  std::vector<std::pair<std::string, Shown>> shown;  // each text, in the order shown
  int reveal = 0;
  for (const json& frame : frames) {
    const int n = frame["frame"].get<int>();
    for (const json& sound : frame.value("sound", json::array()))
      if (sound == "reveal_shimmer") reveal = n;
    const json& seen = frame["objects"][panel];
    const bool panelShown = !seen.is_null() && seen["active"].get<bool>();
    const json& handSeen = frame["objects"][hand];
    const bool handShown = !handSeen.is_null() && handSeen["active"].get<bool>();
    EXPECT_TRUE(panelShown || !handShown) << "the hand outlives its tutorial, frame " << n;
    if (!panelShown) continue;
    EXPECT_EQ(reveal, 0) << "a tutorial shows in the reveal, frame " << n;
    const std::string text = frame["watch"][label].get<std::string>();
    if (shown.empty() || shown.back().first != text) shown.push_back({text, {n, n}});
    shown.back().second.last = n;
  }
  ASSERT_GT(reveal, 0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].first, "Swipe down");
  EXPECT_EQ(shown[1].first, "Drag the stencil onto the skin");
  EXPECT_EQ(shown[2].first, "Rub the cream over the stencil");
  // The swipe is seen on the release, a few frames after its press.
  EXPECT_GT(shown[0].second.last, presses[0]);
  EXPECT_LT(shown[0].second.last, presses[0] + 20);
  EXPECT_EQ(shown[1].second.last, lift - 1) << "the lift hides the stencil hand";
  EXPECT_EQ(shown[2].second.last, presses[2] - 1) << "the press on the bottle hides the cream hand";
  fs::remove_all(folder);
}

}  // namespace
