#include "platform/services/event_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "service_test_support.h"

namespace suntan {
namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

// Two runs on one save folder: one player, one sequence with no number used
// twice (the collector stores an id once, so a reused number would lose an
// event), each event with its time; analytics.jsonl beside it unchanged.
TEST(EventLog, StampsEveryEventWithOnePlayerAndASequenceThatGoesOnOverRuns) {
  const TempFolder folder;
  int64_t now = 1'700'000'000'000;
  for (int run = 0; run < 2; ++run) {
    Analytics analytics(folder.Path());
    analytics.Initialize();
    EventLog log(folder.Path(), [&now] { return now += 1500; });
    log.Observe(analytics);
    analytics.ProgressionEvent(ProgressionStatus::Start, std::to_string(run + 1));
    analytics.ProgressionEvent(run == 0 ? ProgressionStatus::Complete : ProgressionStatus::Fail,
                               std::to_string(run + 1));
  }
  const auto lines = Lines(folder.Path() / "events.jsonl");
  ASSERT_EQ(lines.size(), 4u);
  const std::string player = lines[0]["player"];
  EXPECT_EQ(player.size(), 32u);
  EXPECT_EQ(ReadFile(folder.Path() / "player-id"), player + "\n");
  const char* statuses[] = {"Start", "Complete", "Start", "Fail"};
  const char* texts[] = {"1", "1", "2", "2"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], (nlohmann::json{{"player", player},
                                        {"seq", i + 1},
                                        {"time", 1'700'000'000'000 + 1500 * (i + 1)},
                                        {"status", statuses[i]},
                                        {"text", texts[i]}}))
        << i;
  }
  EXPECT_EQ(Lines(folder.Path() / "analytics.jsonl")[3],
            (nlohmann::json{{"seq", 2}, {"status", "Fail"}, {"text", "2"}}));
}

// A run that died mid-line leaves a torn last line; a damaged player id is
// made anew rather than sent.
TEST(EventLog, GoesOnPastATornLineAndReplacesADamagedPlayerId) {
  const TempFolder folder;
  WriteFile(folder.Path() / "events.jsonl",
            R"({"player":"a","seq":7,"time":1,"status":"Start","text":"3"})"
            "\n"
            R"({"player":"a","seq":8,"ti)");
  WriteFile(folder.Path() / "player-id", "not an id!\n");
  Analytics analytics;
  EventLog log(folder.Path(), [] { return int64_t{5}; });
  log.Observe(analytics);
  analytics.ProgressionEvent(ProgressionStatus::Complete, "3");
  const std::string file = ReadFile(folder.Path() / "events.jsonl");
  const nlohmann::json last = nlohmann::json::parse(file.substr(file.rfind('{')));
  EXPECT_EQ(last["seq"], 8);
  EXPECT_NE(last["player"], "not an id!");
  EXPECT_EQ(last["player"].get<std::string>().size(), 32u);
}

}  // namespace
}  // namespace suntan
