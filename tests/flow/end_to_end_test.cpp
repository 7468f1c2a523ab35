// Runs the suntan program on the real content: the boot, the game scene and
// the first level's set-up as a first-time player meets them.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both paths come from macros set by the build, so the test does not depend on the directory it is
// started from.
const std::string kProgram = SUNTAN_PROGRAM;
const std::string kContent = std::string(SUNTAN_SOURCE_DIR) + "/content";

// The status is the program's exit code, or -1 if it did not exit normally. Each frame is one line
// of the trace, parsed.
struct ProgramRun {
  int status = -1;
  std::vector<json> frames;
};

// A save folder of its own for every run: a first-time player.
fs::path FreshFolder(const std::string& name) {
  // The process id keeps test processes running side by side apart, and clearing the folder first
  // removes what an earlier process with the same id may have left.
  const fs::path folder =
      fs::temp_directory_path() / ("suntan-e2e-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Paths are quoted for the shell, but the arguments go in as they are so that they can hold
// several options; a caller quotes any path inside them itself.
ProgramRun RunProgram(const std::string& arguments, const fs::path& folder) {
  const fs::path trace = folder / "trace.jsonl";
  const std::string command = "'" + kProgram + "' --content '" + kContent + "' " + arguments +
                              " --trace '" + trace.string() + "' > '" +
                              (folder / "out.txt").string() + "' 2>&1";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it has to be decoded first.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // If the program wrote no trace, the loop reads nothing and the frames stay empty, which the
  // caller's check on their number catches.
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) run.frames.push_back(json::parse(line));
  return run;
}

TEST(EndToEnd, ContentValidates) {
  const fs::path folder = FreshFolder("validate");
  const std::string command = "'" + kProgram + "' --validate --content '" + kContent + "' > '" +
                              (folder / "out.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  std::ifstream out(folder / "out.txt");
  const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << text;
  fs::remove_all(folder);
}

TEST(EndToEnd, FirstRunBootsIntoTheFirstLevel) {
  const fs::path folder = FreshFolder("first-run");
  const ProgramRun run = RunProgram(
      "--headless --frames 5 --watch LevelController.currentGameState "
      "--watch CanvasController.level --save-dir '" +
          (folder / "save").string() + "'",
      folder);
  ASSERT_EQ(run.status, 0);
  // Has to stop the test on failure, since run.frames.back() below needs at least one frame.
  ASSERT_EQ(run.frames.size(), 5u);

  std::vector<int> loads;
  std::vector<std::string> analytics;
  std::vector<std::pair<std::string, int>> prefs;
  // Gathers the records of all frames into flat lists in the order they happened, so the checks do
  // not depend on which frame a record fell in. The frames are const, so each must contain the
  // keys read here: operator[] on a const json does not add a missing one.
  for (const json& frame : run.frames) {
    for (const json& load : frame["load"]) {
      EXPECT_FALSE(load.value("failed", false));
      loads.push_back(load["scene"].get<int>());
    }
    for (const json& event : frame["analytics"])
      analytics.push_back(event["status"].get<std::string>() + " " +
                          event["text"].get<std::string>());
    for (const json& write : frame["prefs"])
      if (write.contains("int")) prefs.emplace_back(write["key"], write["int"].get<int>());
  }
  EXPECT_EQ(loads, (std::vector<int>{0, 1}));
  EXPECT_EQ(analytics, std::vector<std::string>{"Start 1"});

  const json& last = run.frames.back();
  EXPECT_EQ(last["scene"], 1);
  EXPECT_EQ(last["watch"]["LevelController.currentGameState"], "TakingOfShirt");
  EXPECT_EQ(last["watch"]["CanvasController.level"], 0);

  // The set-up's first-run writes, in this order (others may come between).
  const std::vector<std::pair<std::string, int>> expected = {
      {"MaterialIndex", 0}, {"MaterialIndexMale", 0}, {"SwipeSwimSuit", 0},
      {"DragStencil", 0},   {"DragSunCream", 0},      {"SwipeStencil", 0}};
  // Looks for the expected writes as a subsequence: next moves on only when a write equals the one
  // awaited. If MaterialIndex, some other key and MaterialIndexMale are written, next goes 1, 1,
  // 2. It reaches 6 only if all six came in order.
  size_t next = 0;
  for (const auto& write : prefs)
    if (next < expected.size() && write == expected[next]) ++next;
  EXPECT_EQ(next, expected.size()) << "first-run writes missing or out of order";
  fs::remove_all(folder);
}

}  // namespace
