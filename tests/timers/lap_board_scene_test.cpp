/*
 * Loads JSON content, runs it headless and reads the outcome from the UI, so that loader, timers,
 * waves, recorder and lap list are tested together. The fixture plays the authored board from the
 * test data folder; the last test writes a small faulty scene to a scratch folder and checks the
 * loader's messages. The expected numbers on the board follow from half-second frames and a
 * countdown that starts one second after its scene is built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/content.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_types.h"
#include "timer_world.h"
#include "timers/recorder.h"
#include "timers/time_segments.h"
#include "timers/timer_components.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using suntan::Content;
using suntan::GameObject;
using suntan::TextLabel;
using testing::TimerWorld;

std::string Errors(const std::vector<suntan::LoadError>& errors) {
  std::string all;
  for (const auto& e : errors) all += e.ToString() + "\n";
  return all;
}

// The authored lap board: a 20 s countdown with text, percentage and waves
// that starts a stopwatch, records a lap at each wave and one at the end, and
// lists the laps under one authored row.
class LapBoardScene : public ::testing::Test {
 protected:
  LapBoardScene() : content(std::filesystem::path(SUNTAN_TEST_DATA) / "timers" / "content") {
    // The UI types must be registered before a scene is built, since its labels and images are
    // created by type name.
    suntan::RegisterUiTypes(world.registry);
  }

  GameObject& Find(const std::string& path) {
    GameObject* found = world.runtime.Find(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  std::string Text(const std::string& path) { return Find(path).GetComponent<TextLabel>()->text; }

  TimerWorld world{0.5, /*withDispatcher=*/false};
  Content content;
};

TEST_F(LapBoardScene, LoadsAndRunsHeadless) {
  ASSERT_TRUE(content.errors().empty()) << Errors(content.errors());
  ASSERT_TRUE(content.BuildScene(world.runtime, 0)) << Errors(content.errors());

  auto* list = Find("Canvas/Board").GetComponent<TimeSegmentsController>();
  world.RunUntilClock(8.5f);  // started at 1: 7.5 s in, one wave so far
  EXPECT_EQ(Text("Canvas/CountdownText"), "7.5");
  EXPECT_EQ(Text("Canvas/ClockText"), "00:08");
  // 7.5 / 20 = 0.375, cut to 37%. The same fraction fills the image and moves its colour from
  // green towards red.
  EXPECT_EQ(Text("Canvas/PercentText"), "37%");
  const suntan::Image& fill = *Find("Canvas/Fill").GetComponent<suntan::Image>();
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.375f);
  EXPECT_NEAR(fill.color.r, 0.375f, 1e-5);
  EXPECT_NEAR(fill.color.g, 0.625f, 1e-5);
  EXPECT_EQ(Text("Canvas/Board/Clock"), "07.50");
  ASSERT_EQ(list->segments.size(), 1u);
  EXPECT_EQ(Text("Canvas/Board/Rows/Row 0/Name"), "Record_0");
  // The wave due at 5 fires on the first frame past that time, 5.5 s into the run, and the lap
  // stores the later value.
  EXPECT_EQ(Text("Canvas/Board/Rows/Row 0/Time"), "05.50");

  // The countdown ended at clock 21, so these texts must have held their final values for 4 s.
  world.RunUntilClock(25);
  EXPECT_EQ(Text("Canvas/CountdownText"), "20.0");
  EXPECT_EQ(Text("Canvas/ClockText"), "00:20");
  EXPECT_EQ(Text("Canvas/PercentText"), "100%");
  EXPECT_EQ(fill.color, suntan::Color(1, 0, 0, 1));
  EXPECT_EQ(Text("Canvas/Board/Clock"), "20.00") << "the stopwatch paused when the countdown ended";

  std::vector<std::string> rows;
  for (const auto& row : list->segments) {
    ASSERT_TRUE(row);
    rows.push_back(row->nameText->text + " " + row->timeText->text);
  }
  // The waves due at 5, 10 and 15 land half a second late. The last lap comes from the countdown's
  // end at 20, before a wave due at 20 could fire at 20.5.
  EXPECT_EQ(rows, (std::vector<std::string>{"Record_0 05.50", "Record_1 10.50", "Record_2 15.50",
                                            "Record_3 20.00"}));
  EXPECT_EQ(Find("Canvas/Board/Rows").transform().childCount(), 4);
  EXPECT_EQ(list->segments[0]->gameObject().name(), "Row 0");
}

TEST_F(LapBoardScene, ASceneLoadLeavesNoDispatcherEntryBehind) {
  const size_t before = testing::DispatcherEntries();
  content.Install(world.runtime);
  ASSERT_TRUE(world.runtime.LoadSceneNow(0)) << Errors(content.errors());
  world.RunUntilClock(3);
  EXPECT_GT(testing::DispatcherEntries(), before);

  world.runtime.LoadScene(0);  // the same board again, from scratch
  world.driver.RunFrame();
  // Counted after one frame, when the new board exists but its countdown has not started. An entry
  // left by the old board would push the count above before + 3.
  const size_t afterReload = testing::DispatcherEntries();
  // The clock runs on across the reload, so the target is relative to Now(): 3 s less the 1 s
  // before the start gives 2.0.
  world.RunUntilClock(world.Now() + 3);
  EXPECT_EQ(Text("Canvas/CountdownText"), "2.0") << "the new countdown runs from its own start";
  EXPECT_GT(afterReload, before);
  // The two timers and the list subscribe on creation; extensions only once started.
  EXPECT_EQ(afterReload, before + 3);
}

// A content folder written for one test.
class ScratchContent {
 public:
  ScratchContent() {
    // The test's name keeps the folders of different tests apart, and leftovers are removed before
    // use. current_test_info() is null outside a running test, so this object has to be created
    // inside one.
    folder_ = std::filesystem::temp_directory_path() /
              ("tallyloom-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    Write("game.json", R"({"scenes": ["scenes/main.json"]})");
  }
  ~ScratchContent() { std::filesystem::remove_all(folder_); }
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((folder_ / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Content reads it.
    std::ofstream(folder_ / relative) << text;
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

TEST(TallyloomContent, ReportsMistakesInToolkitFields) {
  suntan::Log::SetEchoToStderr(false);
  ScratchContent files;
  files.Write("templates/plain.json", R"({"name": "Plain"})");
  // Holds text where a number belongs, an unknown enumerator, an unknown field and a template
  // whose root lacks a TimeSegment. The loader must carry on after a mistake, since all four are
  // expected from one load.
  files.Write("scenes/main.json", R"({"objects": [
    {"name": "Timer", "components": [
      {"type": "CooldownTimer_H", "fields": {"timer": {"cooldown": "ten"}, "currentType": "Weeks"}},
      {"type": "TimerWaves_X_H", "fields": {"waves": [{"waveTime": 5, "repeat": 2}]}}
    ]},
    {"name": "List", "components": [
      {"type": "TimeSegmentsController", "fields": {"segmentPrefab": {"template": "templates/plain.json"}}}
    ]}
  ]})");
  TimerWorld world;
  suntan::RegisterUiTypes(world.registry);
  Content content(files.folder());
  EXPECT_FALSE(content.BuildScene(world.runtime, 0));
  const std::string errors = Errors(content.errors());
  suntan::Log::SetEchoToStderr(true);
  EXPECT_NE(errors.find("CooldownTimer_H.timer.cooldown"), std::string::npos) << errors;
  EXPECT_NE(errors.find("CooldownTimer_H.currentType"), std::string::npos) << errors;
  EXPECT_NE(errors.find("unknown field \"repeat\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("has no TimeSegment on its root"), std::string::npos) << errors;
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
