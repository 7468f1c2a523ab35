// The autoplay, run through the program as a player would run it: whole
// levels won from a fresh save, a fail and its restart, a recorded run
// replayed to the same trace, and a short chaos run.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kProgram = SUNTAN_BINARY;
const std::string kContent = std::string(SUNTAN_SOURCE_DIR) + "/content";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<json> ReadLines(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

class Autoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ("suntan-autoplay-" + std::string(test->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }

  // The program headless on the real content with a save folder of its own.
  // With a time limit, a run still going after that many seconds is stopped
  // and reported with the status 124.
  Outcome Suntan(const std::string& save, const std::string& arguments, int timeLimit = 0) {
    const fs::path out = folder_ / "out.txt";
    const fs::path err = folder_ / "err.txt";
    const std::string limit = timeLimit > 0 ? "timeout " + std::to_string(timeLimit) + " " : "";
    const std::string command = limit + "'" + kProgram + "' --headless --content '" + content_ +
                                "' --save-dir '" + (folder_ / save).string() + "' " + arguments +
                                " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  fs::path folder_;
  std::string content_ = kContent;
};

TEST_F(Autoplay, WinsTheFirstFiveLevelsFromAFreshSave) {
  const Outcome run = Suntan("save", "--autoplay --levels 5");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> levels = LinesStartingWith(run.out, "level ");
  ASSERT_EQ(levels.size(), 5u) << run.out;
  for (int i = 0; i < 5; ++i) {
    const std::string begins =
        "level " + std::to_string(i + 1) + " (content " + std::to_string(i) + "): won, accuracy ";
    EXPECT_TRUE(levels[i].starts_with(begins)) << levels[i];
    // A full bar sends a stencil on at 95 % of its count or more.
    EXPECT_GE(std::stod(levels[i].substr(begins.size())), 96.0) << levels[i];
  }

  // Analytics: a Start and a Complete for each level, in order, then the
  // Start of the level the last next press opened.
  std::vector<std::string> events;
  for (const json& e : ReadLines(folder_ / "save" / "analytics.jsonl"))
    events.push_back(e["status"].get<std::string>() + " " + e["text"].get<std::string>());
  EXPECT_EQ(events, (std::vector<std::string>{"Start 1", "Complete 1", "Start 2", "Complete 2",
                                              "Start 3", "Complete 3", "Start 4", "Complete 4",
                                              "Start 5", "Complete 5", "Start 6"}));

  // The saved progress: both counters advanced five times; the female
  // material set moved on at the set-up of content index 2 and of index 5,
  // which the last next press opened, the male one (content 4) did not; the first level's tutorials
  // were shown once, and the strip's slide hint once, on the second level; nothing in this game
  // pays out currency.
  const json prefs = json::parse(ReadFile(folder_ / "save" / "prefs.json"));
  EXPECT_EQ(prefs["level"]["int"], 5);
  EXPECT_EQ(prefs["currentLevel"]["int"], 5);
  EXPECT_EQ(prefs["MaterialIndex"]["int"], 2);
  EXPECT_EQ(prefs["MaterialIndexMale"]["int"], 0);
  EXPECT_EQ(prefs["SwipeSwimSuit"]["int"], 1);
  EXPECT_EQ(prefs["DragStencil"]["int"], 1);
  EXPECT_EQ(prefs["DragSunCream"]["int"], 1);
  EXPECT_EQ(prefs["SwipeStencil"]["int"], 1);
  EXPECT_FALSE(prefs.contains("Currency"));
}

// Any correct stencil may be laid at any of its level's drop spots, so each
// spot must leave the whole opening on skin the cream reaches: one that hangs
// over the body's edge holds the bar short of full for good. The levels of two
// and three stencils are played with their correct stencils turned round their
// strip places (the autoplay lays them in strip order), so each design is laid
// at each spot of its level; the tutorials are taken as seen.
TEST_F(Autoplay, WinsEveryLevelWhicheverSpotEachStencilIsLaidAt) {
  const json original = json::parse(ReadFile(kContent + "/levels/levels.json"));
  for (const int turn : {0, 1, 2}) {
    SCOPED_TRACE("correct stencils turned by " + std::to_string(turn));
    json document = original;
    document["levels"] = json::array();
    for (json level : original["levels"]) {
      std::vector<size_t> places;
      for (size_t i = 0; i < level["stencils"].size(); ++i)
        if (level["stencils"][i]["isCorrectStencil"].get<bool>()) places.push_back(i);
      if (places.size() < 2 || static_cast<size_t>(turn) >= places.size()) continue;
      const json stencils = level["stencils"];
      const json pictures = level["refImages"];
      for (size_t k = 0; k < places.size(); ++k) {
        const size_t from = (k + turn) % places.size();
        level["stencils"][places[k]] = stencils[places[from]];
        level["refImages"][k] = pictures[from];
      }
      document["levels"].push_back(level);
    }
    const int levelCount = static_cast<int>(document["levels"].size());
    ASSERT_GT(levelCount, 0);
    document["maxLevel"] = levelCount - 1;
    document["loopStartLevel"] = 0;
    const fs::path content = folder_ / ("content-" + std::to_string(turn));
    fs::copy(kContent, content, fs::copy_options::recursive);
    std::ofstream(content / "levels" / "levels.json") << document.dump(2);
    content_ = content.string();
    const std::string save = "save-" + std::to_string(turn);
    fs::create_directories(folder_ / save);
    std::ofstream(folder_ / save / "prefs.json")
        << R"({"SwipeSwimSuit": {"int": 1}, "DragStencil": {"int": 1},)"
        << R"( "DragSunCream": {"int": 1}, "SwipeStencil": {"int": 1}})";
    const Outcome run = Suntan(save, "--autoplay --levels " + std::to_string(levelCount));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> levels = LinesStartingWith(run.out, "level ");
    ASSERT_EQ(static_cast<int>(levels.size()), levelCount) << run.out;
    for (int i = 0; i < levelCount; ++i) {
      const std::string begins =
          "level " + std::to_string(i + 1) + " (content " + std::to_string(i) + "): won, accuracy ";
      ASSERT_TRUE(levels[i].starts_with(begins)) << levels[i];
      EXPECT_GE(std::stod(levels[i].substr(begins.size())), 99.0) << levels[i];
    }
  }
}

TEST_F(Autoplay, FailsEverySecondLevelAndRestartsIt) {
  const Outcome run = Suntan("save", "--autoplay --levels 3 --fail-every 2");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> levels = LinesStartingWith(run.out, "level ");
  ASSERT_EQ(levels.size(), 3u) << run.out;
  EXPECT_TRUE(levels[0].starts_with("level 1 (content 0): won")) << levels[0];
  // The wrong stencil scores nothing: the fail page, then restart plays the
  // same level again, under the same number.
  EXPECT_TRUE(levels[1].starts_with("level 2 (content 1): failed, accuracy 0.0 %, 0 stars"))
      << levels[1];
  EXPECT_TRUE(levels[2].starts_with("level 2 (content 1): won")) << levels[2];
  EXPECT_NE((run.out + run.err).find("ClickRestartButton"), std::string::npos);

  std::vector<std::string> events;
  for (const json& e : ReadLines(folder_ / "save" / "analytics.jsonl"))
    events.push_back(e["status"].get<std::string>() + " " + e["text"].get<std::string>());
  EXPECT_EQ(events, (std::vector<std::string>{"Start 1", "Complete 1", "Start 2", "Fail 2",
                                              "Start 2", "Complete 2", "Start 3"}));
}

// Past the authored list an old save goes on into made levels (here from
// the list's last two), numbered on; a run with --fail-every 7 fails exactly
// the attempts it lays wrong and wins every other, and no two levels in a row
// offer the same stencils.
TEST_F(Autoplay, GoesOnPastTheListIntoMadeLevelsAndFailsExactlyThoseLaidWrong) {
  fs::create_directories(folder_ / "save");
  std::ofstream(folder_ / "save" / "prefs.json")
      << R"({"level": {"int": 22}, "currentLevel": {"int": 22}})";
  const Outcome run = Suntan("save", "--autoplay --levels 16 --fail-every 7");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> levels = LinesStartingWith(run.out, "level ");
  ASSERT_EQ(levels.size(), 16u) << run.out;
  int number = 23;
  std::multiset<std::string> previous;
  for (int attempt = 1; attempt <= 16; ++attempt) {
    const std::string& line = levels[static_cast<size_t>(attempt - 1)];
    const bool wrong = attempt % 7 == 0;
    const std::string begins = "level " + std::to_string(number) + " (content " +
                               std::to_string(number - 1) + "): " + (wrong ? "failed" : "won");
    EXPECT_TRUE(line.starts_with(begins)) << line;
    // The strip, after the body: "female: heart+ star".
    const size_t colon = line.rfind(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    std::multiset<std::string> strip;
    std::istringstream words(line.substr(colon + 2));
    for (std::string word; words >> word;) strip.insert(word.substr(0, word.find('+')));
    EXPECT_GE(strip.size(), 2u) << line;
    if (!wrong && number > 24) {
      EXPECT_NE(strip, previous) << line;
    }
    if (!wrong) {
      previous = strip;
      ++number;
    }
  }
}

TEST_F(Autoplay, ProvesMadeLevelsOneLineEachAndASummary) {
  const Outcome run = Suntan("save", "--prove-levels 25 27");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> levels = LinesStartingWith(run.out, "level ");
  ASSERT_EQ(levels.size(), 3u) << run.out;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(levels[static_cast<size_t>(i)].starts_with("level " + std::to_string(25 + i) +
                                                           " (content " + std::to_string(24 + i)))
        << levels[static_cast<size_t>(i)];
    EXPECT_NE(levels[static_cast<size_t>(i)].find(": proved; wrong stencils fail it"),
              std::string::npos)
        << levels[static_cast<size_t>(i)];
  }
  EXPECT_EQ(LinesStartingWith(run.out, "proved 3 of 3 levels (25 to 27) in ").size(), 1u)
      << run.out;
  EXPECT_FALSE(fs::exists(folder_ / "save" / "prefs.json")) << "the proof keeps its own save";
}

// A recording is written as the run goes: a run killed part way leaves a
// script of every event up to then, and a file that cannot be written is
// named with its reason and a status of its own.
TEST_F(Autoplay, ARecordingSurvivesAKillAndAFailedWriteSaysWhy) {
  // Killed once the file shows a few events, however slow the build is.
  const fs::path record = folder_ / "killed.json";
  const std::string command = "exec '" + kProgram + "' --headless --content '" + kContent +
                              "' --save-dir '" + (folder_ / "a").string() +
                              "' --autoplay --levels 100 --record '" + record.string() +
                              "' > /dev/null 2>&1";
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  json events;
  for (int tries = 0; tries < 1200 && !(events.is_array() && events.size() > 2); ++tries) {
    usleep(100000);
    events = json::parse(ReadFile(record), nullptr, false);
  }
  kill(child, SIGKILL);
  int raw = 0;
  waitpid(child, &raw, 0);
  ASSERT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL) << raw;
  events = json::parse(ReadFile(record));
  ASSERT_TRUE(events.is_array());
  ASSERT_GT(events.size(), 2u);
  EXPECT_EQ(events[0]["pointer"], "down");
  const Outcome replayed = Suntan("b", "--input '" + record.string() + "' --frames " +
                                           std::to_string(events.back()["frame"].get<int64_t>()));
  EXPECT_EQ(replayed.status, 0) << replayed.err;

  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"/dev/full", "No space left on device"}, {"/", "Is a directory"}};
  for (const auto& c : cases) {
    const Outcome failed = Suntan("c", std::string("--autoplay --levels 1 --record ") + c.file, 60);
    EXPECT_EQ(failed.status, 7) << c.file << failed.err;
    EXPECT_NE(failed.err.find(std::string("--record ") + c.file + ": cannot write the file (" +
                              c.reason + ")"),
              std::string::npos)
        << failed.err;
  }
}

// The bug-report path: a run's pointer written as an input script plays the
// same game again, frame for frame, with a fresh save of its own.
TEST_F(Autoplay, ARecordedLevelReplaysToTheSameTrace) {
  const std::string watches =
      " --watch LevelController.currentGameState --watch LevelCreater.usedStencilCount"
      " --watch CanvasController.accuracyRate --watch LevelCreater.levels.length"
      " --watch 'Props/SunCreamSpace/SunCream:SkinnedMeshRenderer.blendShapeWeights[0]'"
      " --watch-object Props/SunCreamSpace/SunCream --watch-object TargetStencilPoint";
  const fs::path record = folder_ / "record.json";
  const fs::path first = folder_ / "first.jsonl";
  const Outcome played = Suntan("a", "--autoplay --levels 1 --record '" + record.string() +
                                         "' --trace '" + first.string() + "'" + watches);
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  const std::vector<json> frames = ReadLines(first);
  ASSERT_GT(frames.size(), 100u);

  const fs::path second = folder_ / "second.jsonl";
  const Outcome replayed =
      Suntan("b", "--input '" + record.string() + "' --frames " + std::to_string(frames.size()) +
                      " --trace '" + second.string() + "'" + watches);
  ASSERT_EQ(replayed.status, 0) << replayed.out << replayed.err;
  EXPECT_TRUE(ReadFile(first) == ReadFile(second)) << "the replay's trace differs";

  // The probes carry what a script needs to aim with.
  bool squeezed = false;
  bool won = false;
  for (const json& frame : frames) {
    const json& watch = frame["watch"];
    EXPECT_EQ(watch["LevelCreater.levels.length"].is_number() ||
                  watch["LevelCreater.levels.length"].is_null(),
              true);
    squeezed |=
        watch["Props/SunCreamSpace/SunCream:SkinnedMeshRenderer.blendShapeWeights[0]"] == 100;
    won |= watch["CanvasController.accuracyRate"].is_number() &&
           watch["CanvasController.accuracyRate"].get<double>() > 0;
    const json& bottle = frame["objects"]["Props/SunCreamSpace/SunCream"];
    ASSERT_TRUE(bottle.is_object());
    EXPECT_EQ(bottle["position"].size(), 3u);
    EXPECT_EQ(bottle["screen"].size(), 2u);
  }
  EXPECT_GT(frames[10]["watch"]["LevelCreater.levels.length"].get<int>(), 4);
  EXPECT_TRUE(squeezed) << "the bottle's squeeze shape reached 100 while creaming";
  EXPECT_TRUE(won);
}

// The autoplay gives a screenshot's frames the pointer it gives headless
// ones: the same presses recorded, the same frames played.
TEST_F(Autoplay, PlaysAScreenshotAsItPlaysHeadless) {
  const fs::path headless = folder_ / "headless.json";
  const fs::path screenshot = folder_ / "screenshot.json";
  const std::string frames = " --autoplay --frames 150 --record ";
  const Outcome played = Suntan("a", frames + "'" + headless.string() + "'");
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  const Outcome shot = Suntan("b", frames + "'" + screenshot.string() + "' --screenshot '" +
                                       (folder_ / "shot.png").string() + "'");
  if (shot.status == 1) GTEST_SKIP() << "no display for a hidden window";
  ASSERT_EQ(shot.status, 0) << shot.out << shot.err;
  EXPECT_GT(ReadFile(headless).size(), 100u) << "the autoplay pressed nothing";
  EXPECT_TRUE(ReadFile(headless) == ReadFile(screenshot)) << "the recordings differ";
}

// Random pointer bursts over every stage, the invariants checked each frame.
// Seed 15 once left the bottle where no press could reach it, and the
// autoplay then looked for it again and again within one frame, forever.
// A won level is passed the moment it is won: a player who quits on the win
// page (the program ends there) comes back to the next level, with the won
// level's stars counted once. A save from before the per-level best keeps its
// total and adds the next win to it.
TEST_F(Autoplay, AQuitOnTheWinPageResumesAtTheNextLevelWithItsStarsCountedOnce) {
  const std::string script =
      std::string(SUNTAN_SOURCE_DIR) + "/tests/data/levels/female_level0.json";
  // The script's last press is Next; 20 frames before it the win page is up.
  int next = 0;
  for (const json& event : json::parse(ReadFile(script)))
    if (event["pointer"] == "down") next = event["frame"].get<int>();
  Outcome run = Suntan("save", "--input '" + script + "' --frames " + std::to_string(next - 20));
  ASSERT_EQ(run.status, 0) << run.err;
  json prefs = json::parse(ReadFile(folder_ / "save" / "prefs.json"));
  EXPECT_EQ(prefs["level"]["int"], 1);
  EXPECT_EQ(prefs["currentLevel"]["int"], 1);
  EXPECT_EQ(prefs["Stars"]["int"], 3);

  run = Suntan("save", "--autoplay --levels 1");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> levels = LinesStartingWith(run.out, "level ");
  ASSERT_EQ(levels.size(), 1u) << run.out;
  EXPECT_TRUE(levels[0].starts_with("level 2 (content 1): won")) << levels[0];
  const int second = std::stoi(levels[0].substr(levels[0].find(" %, ") + 4));
  prefs = json::parse(ReadFile(folder_ / "save" / "prefs.json"));
  EXPECT_EQ(prefs["Stars"]["int"], 3 + second) << "the first level's three, once";
  EXPECT_EQ(prefs["currentLevel"]["int"], 2);
  std::vector<std::string> events;
  for (const json& e : ReadLines(folder_ / "save" / "analytics.jsonl"))
    events.push_back(e["status"].get<std::string>() + " " + e["text"].get<std::string>());
  EXPECT_EQ(events, (std::vector<std::string>{"Start 1", "Complete 1", "Start 2", "Complete 2",
                                              "Start 3"}));

  fs::create_directories(folder_ / "old");
  std::ofstream(folder_ / "old" / "prefs.json")
      << R"({"level": {"int": 2}, "currentLevel": {"int": 2}, "Stars": {"int": 7},)"
      << R"( "SwipeSwimSuit": {"int": 1}, "DragStencil": {"int": 1}, "DragSunCream": {"int": 1}})";
  run = Suntan("old", "--autoplay --levels 1");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> old = LinesStartingWith(run.out, "level ");
  ASSERT_EQ(old.size(), 1u) << run.out;
  EXPECT_TRUE(old[0].starts_with("level 3 (content 2): won")) << old[0];
  const int third = std::stoi(old[0].substr(old[0].find(" %, ") + 4));
  prefs = json::parse(ReadFile(folder_ / "old" / "prefs.json"));
  EXPECT_EQ(prefs["Stars"]["int"], 7 + third);
}

TEST_F(Autoplay, ChaosBreaksNoInvariant) {
  for (const auto& [seed, frames] : {std::pair{11, 4000}, std::pair{15, 6000}}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string save = "save-" + std::to_string(seed);
    const Outcome run = Suntan(save,
                               "--autoplay --levels 50 --chaos " + std::to_string(seed) +
                                   " --frames " + std::to_string(frames),
                               600);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("chaos: " + std::to_string(frames) + " frames"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(", 0 broken invariants"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("autoplay:"), std::string::npos) << run.err;
  }
}

}  // namespace
