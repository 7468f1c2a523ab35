// Saves through whole runs of the program: what one run writes, the next reads.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/temp_content.h"

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ::testing::HasSubstr;

// Runs the built program through a shell on save folders prepared by hand, then inspects what it
// left behind. Each test writes prefs.json first, PlayFrames blocks until the program has ended,
// and only then are the files and the captured error output read. The folder is the only thing
// that carries state from one run to the next.
std::string ReadSave(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A few frames of the game with `saves` as its save folder; the status.
int PlayFrames(const fs::path& saves, const fs::path& scratch) {
  // Single quotes keep a space in a path from splitting it. Both output files are truncated on
  // each run, so err.txt tells of the latest run only.
  const std::string command = std::string("'") + SUNTAN_BINARY +
                              "' --headless --frames 5 --save-dir '" + saves.string() + "' >'" +
                              (scratch / "out.txt").string() + "' 2>'" +
                              (scratch / "err.txt").string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  // std::system gives a wait status, not an exit code, so it has to be unpacked; -1 matches no
  // real exit code.
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, and ElementsAre compares position by position.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveRunsTest, ASevenMegabyteSaveSurvivesTwoRuns) {
  TempContent scratch;
  const fs::path saves = scratch.base() / "saves";
  fs::create_directories(saves);
  json save = {{"level", {{"int", 2}}}, {"currentLevel", {{"int", 2}}}};
  const std::string pad(1000, 'k');
  // About 1,020 bytes a key: 7,200 of them make the 7.3 MB.
  for (int i = 0; i < 7200; ++i) save[pad + std::to_string(i)] = {{"int", i}};
  // Guards the premise: 7,200 keys at about 1,020 bytes come to 7,344,000, just over the bound, so
  // a shorter pad fails here.
  ASSERT_GT(save.dump().size(), 7300000u);
  const size_t keys = save.size();
  std::ofstream(saves / "prefs.json", std::ios::binary) << save.dump();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(PlayFrames(saves, scratch.base()), 0) << ReadSave(scratch.base() / "err.txt");
    const json kept = json::parse(ReadSave(saves / "prefs.json"));
    // At least 7,202 keys, which leaves room for those a run adds itself.
    EXPECT_GE(kept.size(), keys);
    EXPECT_EQ(kept["level"]["int"], 2);
    EXPECT_EQ(kept["currentLevel"]["int"], 2);
    // The list is exact: a damaged copy set aside would show up as a fifth name.
    EXPECT_THAT(Names(saves), ::testing::ElementsAre("analytics.jsonl", "events.jsonl", "player-id",
                                                     "prefs.json"));
  }
}

TEST(SaveRunsTest, AValueOfTheWrongTypeIsKeptAsideLikeADamagedSave) {
  TempContent scratch;
  const fs::path saves = scratch.base() / "saves";
  fs::create_directories(saves);
  const std::string wrong = R"({"level": {"float": 3.0}, "currentLevel": {"int": 7}})";
  std::ofstream(saves / "prefs.json", std::ios::binary) << wrong;
  ASSERT_EQ(PlayFrames(saves, scratch.base()), 0);
  EXPECT_EQ(ReadSave(saves / "prefs.json.damaged-1"), wrong);
  EXPECT_THAT(ReadSave(scratch.base() / "err.txt"),
              HasSubstr("\"level\" holds a float where an int is read"));
  const json kept = json::parse(ReadSave(saves / "prefs.json"));
  // Only the mistyped value falls back to 0; its well-typed neighbour keeps its 7.
  EXPECT_EQ(kept["level"], json({{"int", 0}}));
  EXPECT_EQ(kept["currentLevel"], json({{"int", 7}}));
}

}  // namespace
}  // namespace suntan::testing
