/*
 * Runs the timer components in a scene driven frame by frame and compares what they announce with
 * a journal of "what@clock" entries. Place builds a timer with its fields and listeners set, the
 * tests call its operations between runs of the clock, and the journal shows the order and time of
 * the results. Many tests run one frame before the first operation, because the timer models take
 * a stamp of zero as unset. Announcements made by the frame loop fall on multiples of the world's
 * step.
 */
#include <gtest/gtest.h>

#include "timer_world.h"
#include "timers/timer_components.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using testing::Journal;
using testing::TimerWorld;

// Builds a timer on its own object the way a scene load does: fields are set
// before its creation step runs.
template <class Timer_H>
Timer_H* Place(TimerWorld& world, const std::function<void(Timer_H&)>& configure) {
  // Listeners can be attached in `configure` too, early enough to hear a start that the creation
  // step schedules. The returned timer belongs to the scene in `world` and must not be used after
  // it.
  Timer_H* timer = nullptr;
  world.runtime.BuildScene([&] {
    timer = world.runtime.CreateObject("Timer").AddComponent<Timer_H>();
    configure(*timer);
  });
  return timer;
}

// Journals every announcement of a timer.
void NoteAll(TimerWorld& world, ATimer_H& timer) {
  world.Note(timer.start_restart_stop.Started, "Started");
  world.Note(timer.start_restart_stop.Restarted, "Restarted");
  world.Note(timer.start_restart_stop.Stoped, "Stoped");
  world.Note(timer.pause_resume.Paused, "Paused");
  world.Note(timer.pause_resume.Resumed, "Resumed");
  // Only a countdown can become ready; for other timers the five listeners above are all there is.
  if (auto* countdown = dynamic_cast<CooldownTimer_H*>(&timer)) {
    world.Note(countdown->ready.Ready, "Ready");
  }
}

// The time unit keeps its default, which the expected times show to be seconds.
CooldownTimer_H* Countdown(TimerWorld& world, const float seconds, const bool loop = false) {
  return Place<CooldownTimer_H>(world, [&](CooldownTimer_H& t) {
    t.timer.cooldown = seconds;
    t.loop = loop;
    NoteAll(world, t);
  });
}

TEST(ATimer_H, StartsItselfTheDelayAfterItsMoment) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Place<CooldownTimer_H>(world, [&](CooldownTimer_H& t) {
    t.playOn = TimerPlaysOn::Awake;
    t.delay = 2;
    t.timer.cooldown = 10;
    NoteAll(world, t);
  });
  world.RunUntilClock(5);
  EXPECT_EQ(world.journal, (Journal{"Started@2"}));
  // The countdown runs from the delayed start, not from the creation step: 2 + 10 = 12.
  EXPECT_FLOAT_EQ(timer->timer.EndStamp(), 12);
}

TEST(ATimer_H, PlayOnMatchesOnlyItsOwnMoment) {
  struct Case {
    TimerPlaysOn playOn;
    Journal expected;
  };
  for (const Case& c : std::vector<Case>{
           {TimerPlaysOn::None, {}},
           {TimerPlaysOn::Awake, {"Started@1"}},
           {TimerPlaysOn::OnEnable, {"Started@1"}},
           // The first frame step runs in frame one; its wait ends a frame later.
           {TimerPlaysOn::Start, {"Started@1.5"}},
       }) {
    SCOPED_TRACE(int(c.playOn));
    // A new world for each case puts clock and journal back to empty, which the expected stamps
    // rely on.
    TimerWorld world(0.5);
    Place<InfiniteTimer_H>(world, [&](InfiniteTimer_H& t) {
      t.playOn = c.playOn;
      t.delay = 1;
      NoteAll(world, t);
    });
    world.RunUntilClock(4);
    EXPECT_EQ(world.journal, c.expected);
  }
}

// With a delay of 1, the build gives a start at 1 and the showing at 2 one at 3. The showing at
// 3.5 would start at 4.5 but is hidden at 4, so nothing comes of it; the one at 5 starts at 6.
// Started is announced again although the timer was never stopped in between.
TEST(ATimer_H, EveryShowingSchedulesAnotherStartAndHidingCancelsAPendingOne) {
  TimerWorld world(0.5);
  InfiniteTimer_H* timer = Place<InfiniteTimer_H>(world, [&](InfiniteTimer_H& t) {
    t.playOn = TimerPlaysOn::OnEnable;
    t.delay = 1;
    NoteAll(world, t);
  });
  world.RunUntilClock(2);
  timer->gameObject().SetActive(false);
  timer->gameObject().SetActive(true);
  world.RunUntilClock(3.5f);
  timer->gameObject().SetActive(false);
  timer->gameObject().SetActive(true);
  world.RunUntilClock(4);
  timer->gameObject().SetActive(false);  // its start is still pending
  world.RunUntilClock(5);
  timer->gameObject().SetActive(true);
  world.RunUntilClock(7);
  EXPECT_EQ(world.journal, (Journal{"Started@1", "Started@3", "Started@6"}));
}

// The report is sent before the timer is started as well, with 0. StartTimer is called after the
// frame at 0.5, so the frame at 1 is the first to report half a second.
TEST(ATimer_H, ReportsItsCurrentTimeEveryUpdate) {
  TimerWorld world(0.5);
  InfiniteTimer_H* timer = Place<InfiniteTimer_H>(
      world, [&](InfiniteTimer_H& t) { world.Note(t.currentTime.CurrentTime, "time"); });
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(2);
  EXPECT_EQ(world.journal, (Journal{"time(0)@0.5", "time(0.5)@1", "time(1)@1.5", "time(1.5)@2"}));
}

TEST(CooldownTimer_H, CooldownIsGivenInItsConfiguredUnit) {
  TimerWorld world(1);
  CooldownTimer_H* timer = Place<CooldownTimer_H>(world, [&](CooldownTimer_H& t) {
    t.timer.cooldown = 2;
    t.currentType = Time_Ts::Minutes;
    NoteAll(world, t);
  });
  // Already converted before any frame has run, so the unit has to be set while the timer is being
  // built.
  EXPECT_FLOAT_EQ(timer->timer.Cooldown(), 120);
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(130);
  EXPECT_EQ(world.journal, (Journal{"Started@1", "Ready@121"}));
}

// Restarting happens in the same frame as Ready, so rounds follow each other every 3 seconds
// without losing a frame.
TEST(CooldownTimer_H, LoopingCountdownReportsReadyThenRestartsEachTime) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Countdown(world, 3, /*loop=*/true);
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(10);
  EXPECT_EQ(world.journal, (Journal{"Started@0.5", "Ready@3.5", "Restarted@3.5", "Ready@6.5",
                                    "Restarted@6.5", "Ready@9.5", "Restarted@9.5"}));
  // The check that found the countdown ready is gone by the time the restart adds its own, so
  // looping does not pile up checks.
  EXPECT_EQ(timer->WatchCount(), 1u);
}

TEST(CooldownTimer_H, StartOnAFinishedCountdownOnlyWatchesAgain) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Countdown(world, 1);
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(2);
  // The countdown ended at 1.5 but still counts as started, so its end stays there. The new check
  // finds it ready in the next frame, at 2.5, where a fresh countdown of 1 would have ended at 3.
  timer->StartTimer();
  world.RunUntilClock(3);
  EXPECT_FLOAT_EQ(timer->timer.CurrentTimeInverted({world.Now(), world.Now()}), 0);
  timer->RestartTimer();
  world.RunUntilClock(5);
  EXPECT_EQ(world.journal, (Journal{"Started@0.5", "Ready@1.5", "Started@2", "Ready@2.5",
                                    "Restarted@3", "Ready@4"}));
}

// A restart does not take away the check of the one before. Both checks watch the same end, 0.5 +
// 2 = 2.5, so Ready is announced twice there, and both are then gone.
TEST(CooldownTimer_H, EveryRestartAddsAReadyCheck) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Countdown(world, 2);
  world.driver.RunFrame();
  timer->RestartTimer();
  timer->RestartTimer();
  EXPECT_EQ(timer->WatchCount(), 2u);
  world.RunUntilClock(4);
  EXPECT_EQ(world.Entries("Ready"), (Journal{"Ready@2.5", "Ready@2.5"}));
  EXPECT_EQ(timer->WatchCount(), 0u);
}

TEST(CooldownTimer_H, PausedCountdownIsNotWatchedUntilResumed) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Countdown(world, 2);
  world.driver.RunFrame();
  timer->StartTimer();  // ends at 2.5
  world.RunUntilClock(1.5f);
  timer->PauseTimer();
  // Runs past the old end at 2.5; no Ready may appear while the timer is paused.
  world.RunUntilClock(4);
  timer->ResumeTimer();  // 2.5 s paused: ends at 5
  world.RunUntilClock(6);
  EXPECT_EQ(world.journal, (Journal{"Started@0.5", "Paused@1.5", "Resumed@4", "Ready@5"}));
}

// A countdown that was never started counts as ready, so the check added by ResumeTimer succeeds
// in the next frame. Without a pause to make up for, resuming does not start the model; only the
// restart of the looping case does.
TEST(CooldownTimer_H, ResumingAnIdleCountdownFindsItReady) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "not looping");
    TimerWorld world(0.5);
    CooldownTimer_H* timer = Countdown(world, 2, loop);
    world.driver.RunFrame();
    timer->ResumeTimer();
    world.RunUntilClock(1.5f);
    const Journal once{"Resumed@0.5", "Ready@1"};
    const Journal looped{"Resumed@0.5", "Ready@1", "Restarted@1"};
    EXPECT_EQ(world.journal, loop ? looped : once);
    EXPECT_EQ(timer->timer.IsStarted(), loop);
  }
}

// Announcements follow the calls, not changes of state, so a listener cannot take Paused or Stoped
// as a sign that the timer had been running.
TEST(CooldownTimer_H, EveryOperationAnnouncesEvenWhenItChangesNothing) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Countdown(world, 5);
  world.driver.RunFrame();
  timer->StopTimer();
  timer->PauseTimer();
  timer->StopTimer();
  timer->StartTimer();
  timer->StartTimer();
  EXPECT_EQ(world.journal,
            (Journal{"Stoped@0.5", "Paused@0.5", "Stoped@0.5", "Started@0.5", "Started@0.5"}));
  EXPECT_FLOAT_EQ(timer->timer.EndStamp(), 5.5f);
}

TEST(CooldownTimer_H, ToggleInvertedSwitchesBetweenElapsedAndRemainingTime) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Place<CooldownTimer_H>(world, [&](CooldownTimer_H& t) {
    t.timer.cooldown = 4;
    world.Note(t.currentTime.CurrentTime, "time");
  });
  world.driver.RunFrame();
  timer->StartTimer();
  // Drops the report of the first frame, so the journal begins with the running timer.
  world.journal.clear();
  world.RunUntilClock(1.5f);
  // Only the reading changes, the countdown runs on. At clock 2, 1.5 s have passed and 4 - 1.5 =
  // 2.5 is reported; after the second toggle the frame at 3 reports the elapsed 2.5.
  timer->ToggleInverted();
  world.RunUntilClock(2.5f);
  timer->ToggleInverted();
  world.RunUntilClock(3);
  EXPECT_EQ(world.journal,
            (Journal{"time(0.5)@1", "time(1)@1.5", "time(2.5)@2", "time(2)@2.5", "time(2.5)@3"}));
}

// Calls are made after a frame has finished, so at equal clock times the time report comes before
// the announcement. The pause from 1.5 to 2.5 holds the report at 1, and the frame at 3 goes on
// with 1.5. After the stop the timer still reports, with 0.
TEST(InfiniteTimer_H, RunsPausesAndStops) {
  TimerWorld world(0.5);
  InfiniteTimer_H* timer = Place<InfiniteTimer_H>(world, [&](InfiniteTimer_H& t) {
    NoteAll(world, t);
    world.Note(t.currentTime.CurrentTime, "time");
  });
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(1.5f);
  timer->PauseTimer();
  world.RunUntilClock(2.5f);
  timer->ResumeTimer();
  timer->StartTimer();  // already running
  world.RunUntilClock(3);
  timer->RestartTimer();
  world.RunUntilClock(3.5f);
  timer->StopTimer();
  world.RunUntilClock(4);
  EXPECT_EQ(world.journal,
            (Journal{"time(0)@0.5", "Started@0.5", "time(0.5)@1", "time(1)@1.5", "Paused@1.5",
                     "time(1)@2", "time(1)@2.5", "Resumed@2.5", "Started@2.5", "time(1.5)@3",
                     "Restarted@3", "time(0.5)@3.5", "Stoped@3.5", "time(0)@4"}));
}

TEST(ATimer_H, TimerReadsWithoutTouchingTheComponent) {
  TimerWorld world(0.5);
  CooldownTimer_H* timer = Countdown(world, 3);
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(1.5f);
  // The model is handed out as const, so it can be read but not started or paused past the
  // component, which would skip the announcements.
  const ITimer& model = timer->Timer();
  EXPECT_TRUE(model.IsStarted());
  EXPECT_FLOAT_EQ(timer->CurrentTimeNow(), 1);
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
