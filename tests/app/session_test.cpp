// A session is set up once and then run a frame at a time by whoever owns it,
// as a browser's main loop does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app_test_types.h"
#include "platform/content/temp_content.h"

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;

// Drives the app inside the test's own process, with its output caught in strings. SetUpSession
// either yields a session or a null pointer and an exit status; a driver built on the session's
// runtime then plays it, frame by frame or through RunFrames. The central check is that a loop
// owned by the caller leaves the same trace as RunSuntan.
const std::string kSampleContent = std::string(SUNTAN_TEST_DATA) + "/sample/content";
const std::string kSampleInput = std::string(SUNTAN_TEST_DATA) + "/sample/input.json";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The hooks hold the addresses of the two streams beside them, so this object must stay where it
// was built and outlive the session that writes through them.
struct QuietHooks {
  QuietHooks() {
    hooks.out = &out;
    hooks.err = &err;
    hooks.registerTypes = RegisterAppTestTypes;
  }
  std::ostringstream out, err;
  AppHooks hooks;
};

// The trace name also names the save folder: "loop.trace" saves into "loop.trace-save", so two
// runs in one scratch folder never start from each other's saves.
std::vector<std::string> HeadlessArgs(const TempContent& scratch, const std::string& trace) {
  return {"--headless",
          "--content",
          kSampleContent,
          "--input",
          kSampleInput,
          "--frames",
          "30",
          "--save-dir",
          (scratch.base() / trace).string() + "-save",
          "--trace",
          (scratch.base() / trace).string()};
}

TEST(Session, FramesRunFromOutsideMatchTheProgramsOwnRun) {
  TempContent scratch;
  QuietHooks quiet;
  ASSERT_EQ(RunSuntan(HeadlessArgs(scratch, "program.trace"), quiet.hooks), kExitOk)
      << quiet.err.str();

  int status = -1;
  std::unique_ptr<Session> session =
      SetUpSession(HeadlessArgs(scratch, "loop.trace"), quiet.hooks, status);
  ASSERT_NE(session, nullptr) << quiet.err.str();
  EXPECT_EQ(status, kExitOk);
  HeadlessDriver driver(session->runtime(), session->fixedStep());
  ASSERT_EQ(StartDriver(*session, driver), Driver::StartResult::Started);
  // Must match the "30" in HeadlessArgs, or the two traces cover different lengths.
  for (int frame = 0; frame < 30; ++frame) {
    ASSERT_TRUE(driver.RunFrame());
    ASSERT_TRUE(session->AfterFrame());
  }
  session.reset();  // the trace is complete once the session is gone

  const std::string program = ReadFile(scratch.base() / "program.trace");
  // A missing file reads as an empty string, so without this check two absent traces would compare
  // equal.
  EXPECT_FALSE(program.empty());
  EXPECT_EQ(ReadFile(scratch.base() / "loop.trace"), program);
}

TEST(Session, NothingToPlayGivesNoSessionAndTheExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // A null session is not always a failure: help and validation finish their work during set-up
  // and report kExitOk.
  const Case cases[] = {
      {{"--help"}, kExitOk},
      {{"--frames"}, kExitUsage},
      {{"--content", kSampleContent, "--validate"}, kExitOk},
      {{"--content", kSampleContent, "--input", "/nonexistent/input.json"}, kExitUsage},
      {{"--content", "/nonexistent/content"}, kExitContent},
  };
  for (const Case& c : cases) {
    QuietHooks quiet;
    // Reset for each case, so a status left unwritten cannot pass as the one expected.
    int status = -1;
    EXPECT_EQ(SetUpSession(c.args, quiet.hooks, status), nullptr) << c.args.front();
    EXPECT_EQ(status, c.status) << c.args.front();
  }
}

TEST(RunFrames, StopsAtTheDriversFrameLimit) {
  TempContent scratch;
  QuietHooks quiet;
  int status = -1;
  std::unique_ptr<Session> session =
      SetUpSession({"--headless", "--content", kSampleContent, "--save-dir", scratch.base()},
                   quiet.hooks, status);
  ASSERT_NE(session, nullptr) << quiet.err.str();
  HeadlessDriver driver(session->runtime());
  // No --frames is given here, so the limit of 5 comes from the driver alone.
  driver.set_frameLimit(5);
  EXPECT_EQ(RunFrames(*session, driver), 5);
  // Past the limit a frame is refused and the runtime's count stays at 5.
  EXPECT_FALSE(driver.RunFrame());
  EXPECT_EQ(session->runtime().frame(), 5);
}

// The memory figure the autoplay prints is read from /proc/self/statm: its
// second number, in pages.
TEST(ResidentBytes, ReadsThisProcessesResidentPages) {
  const int64_t bytes = ResidentBytes();
  // Catches a figure left in pages: 20 MiB in pages of 4,096 bytes is 5,120, far below 1,048,576.
  EXPECT_GT(bytes, int64_t{1} << 20);
  EXPECT_LT(bytes, int64_t{1} << 40);
  EXPECT_EQ(bytes % sysconf(_SC_PAGESIZE), 0);
}

}  // namespace
}  // namespace suntan::testing
