/*
 * Checks how the list of recorded times keeps its rows in step with a recorder, in a scene run
 * frame by frame. LapBoard builds the stopwatch, recorder, list and authored rows, runs one frame
 * of half a second and then starts the timer, so a recorded time is the clock minus 0.5. The tests
 * move the clock, call Record and read the outcome back through Shown and RowObjects. The last
 * test leaves the list out and hands records straight to a single row.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_types.h"
#include "timer_world.h"
#include "timers/recorder.h"
#include "timers/time_segments.h"
#include "timers/timer_components.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using Extensions::TimerRecorder_X_H;
using suntan::GameObject;
using suntan::Image;
using suntan::TextLabel;
using testing::TimerWorld;

// A row: a TimeSegment on the root, its labels and icon on children.
TimeSegment* AddRow(suntan::Runtime& runtime, GameObject& row) {
  auto* segment = row.AddComponent<TimeSegment>();
  segment->nameText = runtime.CreateObject("Name", &row.transform()).AddComponent<TextLabel>();
  segment->timeText = runtime.CreateObject("Time", &row.transform()).AddComponent<TextLabel>();
  segment->iconImage = runtime.CreateObject("Icon", &row.transform()).AddComponent<Image>();
  return segment;
}

// Same shape as AddRow, but the root and its children are all template objects. The root gets no
// parent, so the template is not counted by RowObjects.
TimeSegment* RowTemplate(suntan::Runtime& runtime) {
  GameObject& row = runtime.CreateTemplateObject("Row");
  auto* segment = row.AddComponent<TimeSegment>();
  segment->nameText =
      runtime.CreateTemplateObject("Name", &row.transform()).AddComponent<TextLabel>();
  segment->timeText =
      runtime.CreateTemplateObject("Time", &row.transform()).AddComponent<TextLabel>();
  segment->iconImage = runtime.CreateTemplateObject("Icon", &row.transform()).AddComponent<Image>();
  return segment;
}

// A stopwatch with a recorder and a segment list of `placedRows` authored rows.
struct LapBoard {
  explicit LapBoard(const int placedRows) {
    suntan::RegisterUiTypes(world.registry);
    // All references are set inside the build callback, so the list has its recorder, holder and
    // template before its own first steps run.
    world.runtime.BuildScene([&] {
      suntan::Runtime& runtime = world.runtime;
      GameObject& stopwatch = runtime.CreateObject("Stopwatch");
      timer = stopwatch.AddComponent<InfiniteTimer_H>();
      recorder = stopwatch.AddComponent<TimerRecorder_X_H>();

      GameObject& board = runtime.CreateObject("Board");
      list = board.AddComponent<TimeSegmentsController>();
      list->recorder = recorder;
      list->currentTimeText =
          runtime.CreateObject("Clock", &board.transform()).AddComponent<TextLabel>();
      GameObject& rows = runtime.CreateObject("Rows", &board.transform());
      list->segmentsHolder = &rows;
      list->segmentPrefab = RowTemplate(runtime);
      for (int i = 0; i < placedRows; ++i) {
        GameObject& row = runtime.CreateObject("Placed " + std::to_string(i), &rows.transform());
        // Kept in creation order, so placed[i] can be compared with the list's segments[i].
        placed.emplace_back(AddRow(runtime, row));
      }
    });
    world.driver.RunFrame();  // first-frame steps: the list finds its rows
    // Started only after the first frame, at clock 0.5; the expected times in the tests depend on
    // it.
    timer->StartTimer();
  }

  // What each row shows: "name time".
  std::vector<std::string> Shown() const {
    // An entry whose row is missing or destroyed tests false and shows as "(none)", so positions
    // in the result still match record numbers.
    std::vector<std::string> shown;
    for (const auto& row : list->segments) {
      shown.push_back(row ? row->nameText->text + " " + row->timeText->text : "(none)");
    }
    return shown;
  }

  // Counts the holder's children rather than the list's entries, so a row object created but not
  // kept would show up too.
  int RowObjects() const { return list->segmentsHolder->transform().childCount(); }

  // Declared first, so it is destroyed last: the references in `placed` go before the runtime they
  // refer to.
  TimerWorld world{0.5};
  InfiniteTimer_H* timer = nullptr;
  TimerRecorder_X_H* recorder = nullptr;
  TimeSegmentsController* list = nullptr;
  std::vector<suntan::Ref<TimeSegment>> placed;
};

TEST(TimeSegmentsController, EveryRecordGetsItsRowAndRowsAreAddedOnlyForNewRecords) {
  LapBoard board(0);
  for (const float clock : {1.5f, 2.f, 3.f}) {
    board.world.RunUntilClock(clock);
    board.recorder->Record();
  }
  EXPECT_EQ(board.Shown(),
            (std::vector<std::string>{"Record_0 01.00", "Record_1 01.50", "Record_2 02.50"}));
  EXPECT_EQ(board.RowObjects(), 3);

  board.world.RunUntilClock(4);
  // Half a second or more of running time alone adds no row; only the next Record does.
  EXPECT_EQ(board.RowObjects(), 3);
  board.recorder->Record();
  EXPECT_EQ(board.RowObjects(), 4);
  EXPECT_EQ(board.Shown().back(), "Record_3 03.50");
}

TEST(TimeSegmentsController, FiveRecordsOverTwoPlacedRowsReuseThemAndAddThree) {
  LapBoard board(2);
  ASSERT_EQ(board.list->segments.size(), 2u);
  // Each pass moves the clock by 0.5 before recording, which gives 00.50 up to 02.50.
  for (int i = 0; i < 5; ++i) {
    board.world.driver.RunFrame();
    board.recorder->Record();
  }
  EXPECT_EQ(board.Shown(),
            (std::vector<std::string>{"Record_0 00.50", "Record_1 01.00", "Record_2 01.50",
                                      "Record_3 02.00", "Record_4 02.50"}));
  EXPECT_EQ(board.list->segments[0], board.placed[0]);
  EXPECT_EQ(board.list->segments[1], board.placed[1]);
  EXPECT_EQ(board.RowObjects(), 5);
  for (int i = 0; i < 5; ++i) {
    // Added rows come after the placed ones, so the order under the holder is the order of
    // recording.
    EXPECT_EQ(board.list->segments[i]->transform().GetSiblingIndex(), i) << "row " << i;
  }
}

TEST(TimeSegmentsController, ADestroyedRowIsReplacedInItsPlace) {
  LapBoard board(2);
  board.world.driver.RunFrame();
  board.recorder->Record();
  board.recorder->Record();
  board.world.runtime.Destroy(&board.placed[1]->gameObject());
  // Besides following the Destroy, this frame moves the clock from 1 to 1.5, which is why the
  // third record reads 01.00 while the first two share 00.50.
  board.world.driver.RunFrame();
  EXPECT_FALSE(board.list->segments[1]);

  // One new record fills two places: Record_1 gets a row again and Record_2 gets its first.
  board.recorder->Record();
  EXPECT_EQ(board.Shown(),
            (std::vector<std::string>{"Record_0 00.50", "Record_1 00.50", "Record_2 01.00"}));
}

TEST(TimeSegmentsController, RowsOfOldRecordsStayAfterARestartUntilOverwritten) {
  LapBoard board(0);
  board.world.driver.RunFrame();
  board.recorder->Record();
  board.recorder->Record();
  // Restarted at clock 1, so the record at clock 2 reads 01.00. Numbering begins again at
  // Record_0, which overwrites the first row and leaves the second with its old text.
  board.timer->RestartTimer();
  board.world.RunUntilClock(2);
  board.recorder->Record();
  EXPECT_EQ(board.Shown(), (std::vector<std::string>{"Record_0 01.00", "Record_1 00.50"}));
}

TEST(TimeSegmentsController, ShowsTheRunningTimeAndLetsGoOfTheRecorderWhenDestroyed) {
  LapBoard board(0);
  board.world.RunUntilClock(3.5f);
  EXPECT_EQ(board.list->currentTimeText->text, "03.00");

  EXPECT_EQ(board.recorder->Recorded.listeners.size(), 1u);
  board.world.runtime.Destroy(&board.list->gameObject());
  board.world.driver.RunFrame();
  EXPECT_EQ(board.recorder->Recorded.listeners.size(), 0u);
  board.recorder->Record();  // nothing left to call
}

TEST(TimeSegmentsController, WithoutATemplateRecordsWaitForARow) {
  LapBoard board(1);
  board.list->segmentPrefab = nullptr;
  board.world.driver.RunFrame();
  board.recorder->Record();
  board.recorder->Record();
  // The second record still takes an entry in the list, but an empty one.
  EXPECT_EQ(board.Shown(), (std::vector<std::string>{"Record_0 00.50", "(none)"}));
}

TEST(TimeSegment, ShowsTheRecordAndKeepsItsPictureWhenTheRecordHasNone) {
  TimerWorld world;
  suntan::RegisterUiTypes(world.registry);
  TimeSegment* row = AddRow(world.runtime, world.runtime.CreateObject("Row"));
  // Set before the record is handed over, because the time text is made during that call.
  row->format = "0.0";
  const auto flag = std::make_shared<suntan::Sprite>();
  row->Data(TimeSegment_D("Gate", 2.25f, flag));
  EXPECT_EQ(row->nameText->text, "Gate");
  // 2.25 lies exactly between 2.2 and 2.3; this format rounds the half up, not to the even digit.
  EXPECT_EQ(row->timeText->text, "2.3");
  EXPECT_EQ(row->iconImage->sprite, flag);

  row->Data(TimeSegment_D("Goal", 7));
  EXPECT_EQ(row->Data().name, "Goal");
  EXPECT_EQ(row->iconImage->sprite, flag);

  row->nameText = nullptr;
  row->timeText = nullptr;
  row->iconImage = nullptr;
  row->Data(TimeSegment_D("Bare", 1, flag));  // a row without widgets only keeps the record
  EXPECT_EQ(row->Data().name, "Bare");
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
