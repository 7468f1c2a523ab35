// The program as a user's machine treats it: outputs that cannot be written
// and runs killed at any moment.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "platform/services/preference_store.h"

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kSampleContent = std::string(SUNTAN_TEST_DATA) + "/sample/content";
const std::string kGameContent = std::string(SUNTAN_SOURCE_DIR) + "/content";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Scratch {
 public:
  Scratch() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("suntan-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Starts the program with its output in files; the caller waits or kills.
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const fs::path& scratch) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const std::string out = (scratch / "stdout.txt").string();
  const std::string err = (scratch / "stderr.txt").string();
  if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr) ||
      !std::freopen("/dev/null", "r", stdin))
    ::_exit(126);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

int Wait(const pid_t child) {
  int raw = 0;
  ::waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const fs::path& scratch) {
  return Wait(Start(program, args, scratch));
}

TEST(ProgramOutputs, AScreenshotThatCannotBeWrittenIsNotReportedWritten) {
  const Scratch scratch;
  for (const std::string& file :
       {std::string("/dev/full"), (scratch.path() / "no/such.png").string()}) {
    SCOPED_TRACE(file);
    const int status = RunToEnd(
        SUNTAN_BINARY,
        {"--screenshot", file, "--content", kGameContent, "--save-dir", scratch.path().string()},
        scratch.path());
    if (status == kExitNoWindow) GTEST_SKIP() << "no display for a hidden window";
    EXPECT_EQ(status, kExitScreenshotNotWritten);
    const std::string err = ReadFile(scratch.path() / "stderr.txt");
    EXPECT_THAT(err, HasSubstr("could not write the screenshot " + file));
    EXPECT_THAT(err, ::testing::Not(HasSubstr("screenshot written")));
  }
}

// A screenshot runs the frames before its own as headless ones and draws the
// last only; drawing every frame must give the same picture. A male level
// (from a save that resumes there) is played into its cream stage, so that
// the skin's paint, the laid stencil and the HUD are all in it.
TEST(ProgramOutputs, AScreenshotDrawnOnceIsTheOneDrawnEveryFrame) {
  const Scratch scratch;
  const std::string script = std::string(SUNTAN_TEST_DATA) + "/levels/male_level.json";
  std::vector<std::string> pictures;
  for (const bool everyFrame : {false, true}) {
    const std::string file = (scratch.path() / (everyFrame ? "every.png" : "once.png")).string();
    const fs::path save = scratch.path() / (everyFrame ? "save-every" : "save-once");
    fs::create_directories(save);
    std::ofstream(save / "prefs.json") << R"({"level": {"int": 4}, "currentLevel": {"int": 4}})";
    std::vector<std::string> args = {"--screenshot", file,         "--frames",  "300",
                                     "--input",      script,       "--content", kGameContent,
                                     "--save-dir",   save.string()};
    if (everyFrame) args.push_back("--draw-every-frame");
    const int status = RunToEnd(SUNTAN_BINARY, args, scratch.path());
    if (status == kExitNoWindow) GTEST_SKIP() << "no display for a hidden window";
    ASSERT_EQ(status, 0) << ReadFile(scratch.path() / "stderr.txt");
    pictures.push_back(ReadFile(file));
  }
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the PNGs differ";
}

// Which file stands at the path, and when it was written: every save renames
// a new file over the old one, and inode numbers alone may come round again.
std::pair<ino_t, int64_t> Stamp(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return {0, 0};
  return {status.st_ino, int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

// A pointer script that presses and releases every other frame: the sample's
// probe saves its press count on every release, so the game saves all the time.
std::string BusyScript(const int presses) {
  nlohmann::json events = nlohmann::json::array();
  for (int i = 0; i < presses; ++i) {
    events.push_back({{"frame", 4 + 2 * i}, {"pointer", "down"}, {"x", 10}, {"y", 10}});
    events.push_back({{"frame", 5 + 2 * i}, {"pointer", "up"}});
  }
  return events.dump();
}

TEST(ProgramOutputs, AGameKilledAtAnyMomentLeavesAWholeSave) {
  const Scratch scratch;
  const fs::path saves = scratch.path() / "saves";
  const fs::path script = scratch.path() / "input.json";
  std::ofstream(script) << BusyScript(20000);
  const std::vector<std::string> args = {"--headless",   "--frames",     "40000",
                                         "--content",    kSampleContent, "--save-dir",
                                         saves.string(), "--input",      script.string()};
  std::mt19937 random(14);
  std::uniform_int_distribution<int> moment(0, 20000);
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const auto savedAs = Stamp(saves / "prefs.json");
    const pid_t child = Start(SUNTAN_TEST_APP, args, scratch.path());
    // Once the save changes, the game is saving, and the kill lands
    // somewhere among its saves.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Stamp(saves / "prefs.json") == savedAs && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_NE(Stamp(saves / "prefs.json"), savedAs) << "the game never saved";
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    Wait(child);

    const std::string after = ReadFile(saves / "prefs.json");
    std::string error;
    EXPECT_TRUE(ParsePreferences(after, &error)) << error << "\n" << after;
    std::istringstream lines(ReadFile(saves / "analytics.jsonl"));
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }

  // And the next start takes the save as it is: nothing is kept aside.
  EXPECT_EQ(RunToEnd(SUNTAN_TEST_APP,
                     {"--headless", "--frames", "5", "--content", kSampleContent, "--save-dir",
                      saves.string()},
                     scratch.path()),
            kExitOk);
  for (const auto& entry : fs::directory_iterator(saves))
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("damaged")));
  EXPECT_THAT(ReadFile(scratch.path() / "stderr.txt"), ::testing::Not(HasSubstr("cannot be read")));
}

}  // namespace
}  // namespace suntan::testing
