/*
 * Tests a recorder that sends progression events to the log, to observers and, when it has a
 * folder, to analytics.jsonl as one JSON object per line. The tests run it in a temporary folder
 * with the log captured, then compare the file and the captured lines. They cover appending across
 * runs, cutting off a torn last line, undoing a partial write, and events sent before Initialize.
 * Sequence numbers belong to one recorder object and start again at 1 in the next run.
 */
#include "platform/services/analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "service_test_support.h"
#include "support/file_size_limit.h"

namespace suntan {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// json::parse throws on malformed text, so a torn or blank line in the file fails the calling test
// instead of being skipped.
std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(Analytics, EventsGoToTheLogAndToTheFile) {
  const TempFolder folder;
  const LogCapture log;
  // The test does not create the saves folder, so the recorder has to do it before the first line
  // can be written.
  Analytics analytics(folder / "saves");
  analytics.Initialize();
  analytics.ProgressionEvent(ProgressionStatus::Start, "1");
  analytics.ProgressionEvent(ProgressionStatus::Fail, "1");
  analytics.ProgressionEvent(ProgressionStatus::Start, "1");
  analytics.ProgressionEvent(ProgressionStatus::Complete, "1");

  ASSERT_EQ(analytics.File(), folder / "saves" / "analytics.jsonl");
  // Whole objects are compared, so an extra field would fail as well. Initialize shows up in the
  // log but not in the file: five log lines stand against four file lines.
  EXPECT_THAT(JsonLines(*analytics.File()),
              ElementsAre(nlohmann::json{{"seq", 1}, {"status", "Start"}, {"text", "1"}},
                          nlohmann::json{{"seq", 2}, {"status", "Fail"}, {"text", "1"}},
                          nlohmann::json{{"seq", 3}, {"status", "Start"}, {"text", "1"}},
                          nlohmann::json{{"seq", 4}, {"status", "Complete"}, {"text", "1"}}));
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    lines.push_back(line.text);
  }
  EXPECT_THAT(lines,
              ElementsAre("analytics: initialized", "analytics: Start 1", "analytics: Fail 1",
                          "analytics: Start 1", "analytics: Complete 1"));
}

TEST(Analytics, ALaterRunAppends) {
  const TempFolder folder;
  const LogCapture log;
  // The recorder is destroyed at the end of the pass, so the second one finds a file that already
  // holds a line.
  for (const char* level : {"1", "2"}) {
    Analytics analytics(folder.Path());
    analytics.Initialize();
    analytics.ProgressionEvent(ProgressionStatus::Start, level);
  }
  const auto lines = JsonLines(folder / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["text"], "1");
  EXPECT_EQ(lines[1]["text"], "2");
}

// One starting state of the file and what the next run must make of it. An empty `before` means
// that no file is created at all.
struct TornCase {
  const char* name;
  std::string before;
  std::string kept;  // what is left of `before` once the next run appends
  bool warned;
};

TEST(Analytics, ALastLineWithoutItsNewlineIsCutOffBeforeAppending) {
  const std::string whole = R"({"seq":1,"status":"Start","text":"1"})"
                            "\n";
  // With 9000 digits and no newline, the last good line end lies far from the end of the file, so
  // a search that looks at one small block would miss it.
  const std::string longTorn = R"({"seq":2,"status":"Start","text":")" + std::string(9000, '7');
  const std::vector<TornCase> cases = {
      {"no file", "", "", false},
      {"whole lines", whole + whole, whole + whole, false},
      {"a torn line after whole ones", whole + R"({"seq":2,"sta)", whole, true},
      {"only a torn line", R"({"seq":1,"status":"Sta)", "", true},
      {"a torn line longer than one read", whole + longTorn, whole, true},
  };
  for (const TornCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    const LogCapture log;
    if (!c.before.empty()) WriteFile(folder / "analytics.jsonl", c.before);
    Analytics analytics(folder.Path());
    analytics.Initialize();
    analytics.ProgressionEvent(ProgressionStatus::Start, "9");
    analytics.ProgressionEvent(ProgressionStatus::Fail, "9");
    // The raw text is compared, which fixes the key order and the newline after the last event.
    // The new lines count from 1 even when the kept lines already hold a 1.
    EXPECT_EQ(ReadFile(folder / "analytics.jsonl"), c.kept +
                                                        R"({"seq":1,"status":"Start","text":"9"})"
                                                        "\n"
                                                        R"({"seq":2,"status":"Fail","text":"9"})"
                                                        "\n");
    if (c.warned) {
      EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("ended in a torn line; cut off")));
    } else {
      EXPECT_TRUE(log.Warnings().empty());
    }
  }
}

TEST(Analytics, AWriteThatDoesNotGoInWholeIsTakenBack) {
  const TempFolder folder;
  const LogCapture log;
  Analytics analytics(folder.Path());
  analytics.Initialize();
  analytics.ProgressionEvent(ProgressionStatus::Start, "1");
  const std::string first = ReadFile(folder / "analytics.jsonl");
  {
    // Room for half a line more: the disk fills up mid-event.
    const testing_support::FileSizeLimit full(first.size() + 20);
    analytics.ProgressionEvent(ProgressionStatus::Fail, "1");
    // The limit still holds, so this event fails too and gives a warning of its own.
    analytics.ProgressionEvent(ProgressionStatus::Start, "1");
  }
  EXPECT_EQ(ReadFile(folder / "analytics.jsonl"), first);
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("cannot write"), HasSubstr("cannot write")));
  // The limit ended with its block, and the same recorder must carry on. Had a fragment of the
  // failed events stayed behind, parsing the file would throw here.
  analytics.ProgressionEvent(ProgressionStatus::Complete, "1");
  const auto lines = JsonLines(folder / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["status"], "Complete");
}

TEST(Analytics, AnEventBeforeInitializeIsRecordedWithAWarning) {
  const TempFolder folder;
  const LogCapture log;
  Analytics analytics(folder.Path());
  std::vector<AnalyticsEvent> seen;
  analytics.AddEventObserver([&](const AnalyticsEvent& event) { seen.push_back(event); });

  // An early event is not dropped: it reaches the observer with beforeInitialize set and also the
  // file. Its usual log line comes as a warning instead of info.
  analytics.ProgressionEvent(ProgressionStatus::Start, "3");
  analytics.Initialize();
  // The second call changes nothing but the log, where it adds the second of the two expected
  // warnings.
  analytics.Initialize();
  analytics.ProgressionEvent(ProgressionStatus::Complete, "3");

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].beforeInitialize);
  EXPECT_FALSE(seen[1].beforeInitialize);
  EXPECT_EQ(JsonLines(folder / "analytics.jsonl").size(), 2u);
  EXPECT_THAT(log.Warnings(),
              ElementsAre(HasSubstr("analytics: Start 3"), "analytics: already initialized"));
}

TEST(Analytics, WithoutAFolderOrWithABadOneNothingBreaks) {
  const TempFolder folder;
  const LogCapture log;
  // Without a folder there is no file to name, so File() is empty. Observers are still served and
  // nothing is warned about.
  Analytics memoryOnly;
  memoryOnly.Initialize();
  int seen = 0;
  memoryOnly.AddEventObserver([&](const AnalyticsEvent&) { ++seen; });
  memoryOnly.ProgressionEvent(ProgressionStatus::Start, "1");
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(memoryOnly.File().has_value());
  EXPECT_TRUE(log.Warnings().empty());

  // A plain file stands where a parent folder is needed, so the folder cannot be created.
  // Initialize and the event together may give a single warning.
  WriteFile(folder / "blocker", "");
  Analytics blocked(folder / "blocker" / "suntan");
  blocked.Initialize();
  blocked.ProgressionEvent(ProgressionStatus::Start, "1");
  ASSERT_EQ(log.Warnings().size(), 1u);
  EXPECT_THAT(log.Warnings()[0], HasSubstr("analytics: cannot write"));
}

}  // namespace
}  // namespace suntan
