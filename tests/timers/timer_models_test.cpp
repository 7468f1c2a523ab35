/*
 * Exercises the two plain timer models without a scene. The tests pass the clock reading into each
 * call that needs one, so they can jump to any moment. The countdown keeps the stamp of its end
 * and the stopwatch that of its start; a pause freezes the reading, and resuming moves the stamp
 * later by the length of the pause. A stamp of zero means unset, which several tests pin down at
 * clock zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timers/cooldown_timer.h"
#include "timers/infinite_timer.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

// Both clocks read the same, so the result does not depend on which one a timer uses. Tests about
// that choice build their readings by hand.
ClockReading At(const float scaled) {
  return {scaled, scaled};
}

struct CountdownRead {
  float clock;
  float elapsed;
  float remaining;
  // Elapsed share from 0 to 1; ExpectReads takes the remaining share as 1 minus this.
  float percentage;
  bool ready;
};

// Reading leaves the timer as it is, so several rows can be checked between two operations.
void ExpectReads(const CooldownTimer& timer, const CountdownRead& row) {
  SCOPED_TRACE(testing::Message() << "clock " << row.clock);
  const ClockReading now = At(row.clock);
  EXPECT_FLOAT_EQ(timer.CurrentTimeNotInverted(now), row.elapsed);
  EXPECT_FLOAT_EQ(timer.CurrentTimeInverted(now), row.remaining);
  EXPECT_FLOAT_EQ(timer.CurrentPercentageNotInverted(now), row.percentage);
  EXPECT_FLOAT_EQ(timer.CurrentPercentageInverted(now), 1 - row.percentage);
  EXPECT_EQ(timer.IsReady(now), row.ready);
}

TEST(CooldownTimer, CountsDownAndAPauseMovesTheEnd) {
  CooldownTimer timer(10);
  timer.Start(At(5));
  EXPECT_FLOAT_EQ(timer.EndStamp(), 15);

  for (const CountdownRead& row : std::vector<CountdownRead>{
           {5, 0, 10, 0, false},
           {8, 3, 7, 0.3f, false},
       }) {
    ExpectReads(timer, row);
  }

  timer.Pause(At(8));
  // Frozen while paused, however long the pause lasts.
  for (const CountdownRead& row : std::vector<CountdownRead>{
           {9, 3, 7, 0.3f, false},
           {12, 3, 7, 0.3f, false},
           {40, 3, 7, 0.3f, false},
       }) {
    ExpectReads(timer, row);
  }

  // Paused from 8 to 12, so the end moves by 4, from 15 to 19.
  timer.Resume(At(12));
  EXPECT_FLOAT_EQ(timer.EndStamp(), 19);
  EXPECT_FALSE(timer.IsPaused());
  // The end itself already counts as ready, and past it the readings stay at their limits instead
  // of running on.
  for (const CountdownRead& row : std::vector<CountdownRead>{
           {12, 3, 7, 0.3f, false},
           {18.5f, 9.5f, 0.5f, 0.95f, false},
           {19, 10, 0, 1, true},
           {25, 10, 0, 1, true},
       }) {
    ExpectReads(timer, row);
  }
}

// Ready does not imply that no time is left: an idle countdown is ready with all 10 seconds
// remaining.
TEST(CooldownTimer, NeverStartedIsReadyWithTheWholeCooldownLeft) {
  const CooldownTimer timer(10);
  EXPECT_FALSE(timer.IsStarted());
  ExpectReads(timer, {3, 0, 10, 0, true});
}

TEST(CooldownTimer, InvertedChoosesRemainingTimeAndPercentage) {
  CooldownTimer timer(8);
  timer.Start(At(2));
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(4)), 2);
  EXPECT_FLOAT_EQ(timer.CurrentPercentage(At(4)), 0.25f);
  timer.inverted = true;
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(4)), 6);
  EXPECT_FLOAT_EQ(timer.CurrentPercentage(At(4)), 0.75f);
}

TEST(CooldownTimer, RunningCountdownIgnoresStartAndCooldownButRestartBeginsAgain) {
  CooldownTimer timer(10);
  timer.Start(At(5));

  // While the countdown runs, neither a new cooldown nor a second Start, even one with its own
  // cooldown, changes anything.
  timer.Cooldown(3);
  timer.Start(At(7));
  timer.Start(At(7), 1);
  EXPECT_FLOAT_EQ(timer.Cooldown(), 10);
  EXPECT_FLOAT_EQ(timer.EndStamp(), 15);

  timer.Pause(At(8));
  // Restart drops the pause and counts from its own clock, 9 + 10 = 19, with nothing added for the
  // paused second.
  timer.Restart(At(9));
  EXPECT_FALSE(timer.IsPaused());
  EXPECT_FLOAT_EQ(timer.EndStamp(), 19);

  timer.Restart(At(10), 4);
  EXPECT_FLOAT_EQ(timer.Cooldown(), 4);
  EXPECT_FLOAT_EQ(timer.EndStamp(), 14);

  timer.Stop();
  EXPECT_FALSE(timer.IsStarted());
  timer.Cooldown(3);
  EXPECT_FLOAT_EQ(timer.Cooldown(), 3);
}

// What is stored is the end, so a start at 0 with 10 seconds counts (end 10), while one with no
// cooldown gives end 0 and reads as not started. A pause at 0 is lost the same way.
TEST(CooldownTimer, ZeroMeansUnsetForItsStamps) {
  CooldownTimer startedAtZero(10);
  startedAtZero.Start(At(0));
  EXPECT_TRUE(startedAtZero.IsStarted());

  CooldownTimer emptyAtZero(0);
  emptyAtZero.Start(At(0));
  EXPECT_FALSE(emptyAtZero.IsStarted());

  startedAtZero.Pause(At(0));
  EXPECT_FALSE(startedAtZero.IsPaused());
}

TEST(CooldownTimer, ResumingANeverStartedPauseStartsItReady) {
  CooldownTimer timer(10);
  timer.Pause(At(3));
  EXPECT_TRUE(timer.IsPaused());
  EXPECT_FALSE(timer.IsStarted());
  // The pause of 7 - 3 = 4 is added to an end that was still 0. The result, 4, counts as started
  // but is already past, so the elapsed share is 1 and not the 0 of an idle countdown.
  timer.Resume(At(7));
  EXPECT_TRUE(timer.IsStarted());
  EXPECT_FLOAT_EQ(timer.EndStamp(), 4);
  EXPECT_TRUE(timer.IsReady(At(7)));
  EXPECT_FLOAT_EQ(timer.CurrentPercentageNotInverted(At(7)), 1);
}

TEST(CooldownTimer, UnscaledRunsOnRealTime) {
  CooldownTimer timer(10, /*unscaled=*/true);
  timer.Start({.scaled = 1, .unscaled = 5});
  EXPECT_FLOAT_EQ(timer.EndStamp(), 15);
  EXPECT_FLOAT_EQ(timer.CurrentTimeNotInverted({.scaled = 100, .unscaled = 8}), 3);
}

TEST(CooldownTimer, ClockSwitchedUnderAnEmptyCountdownStaysFinite) {
  CooldownTimer timer(0, /*unscaled=*/true);
  timer.Start({.scaled = 1, .unscaled = 5});
  // The end was stamped 5 on the unscaled clock, and the scaled one reads 1. The end now seems to
  // lie ahead with a cooldown of 0 to divide by, and the share must still be 1.
  timer.Unscaled = false;
  EXPECT_FLOAT_EQ(timer.CurrentPercentageNotInverted({.scaled = 1, .unscaled = 5}), 1);
}

TEST(InfiniteTimer, PausesAreLeftOutOfTheRunningTime) {
  InfiniteTimer timer;
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(3)), 0);

  timer.Start(At(4));
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(9)), 5);
  timer.Pause(At(10));
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(11)), 6);
  EXPECT_FLOAT_EQ(timer.PauseDifference(At(11)), 1);
  // The first pause stamp is kept; a new one at 12 would make the next reading 8 instead of 6.
  timer.Pause(At(12));  // already paused
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(12.5f)), 6);
  timer.Resume(At(13));
  // Paused from 10 to 13, so the start moves from 4 to 7.
  EXPECT_FLOAT_EQ(timer.StartStamp(), 7);
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(14)), 7);

  timer.Start(At(20));  // already started
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(20)), 13);
  timer.Restart(At(20));
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(21)), 1);
  timer.Stop();
  EXPECT_FALSE(timer.IsStarted());
  EXPECT_FLOAT_EQ(timer.CurrentTime(At(30)), 0);
}

// Here the stored stamp is the clock at the start, so any start at 0 is lost, unlike a countdown
// with a cooldown.
TEST(InfiniteTimer, StartedOrPausedAtClockZeroDoesNotCount) {
  InfiniteTimer timer;
  timer.Start(At(0));
  EXPECT_FALSE(timer.IsStarted());
  timer.Start(At(2));
  timer.Pause(At(0));
  EXPECT_FALSE(timer.IsPaused());
}

TEST(ITimer, BothModelsAnswerThroughTheInterface) {
  CooldownTimer countdown(10);
  countdown.Start(At(1));
  InfiniteTimer stopwatch;
  stopwatch.Start(At(1));
  // Neither model is inverted, so both give elapsed time: 2 at the pause, then 3 one second after
  // resuming.
  for (ITimer* timer : std::vector<ITimer*>{&countdown, &stopwatch}) {
    timer->Pause(At(3));
    EXPECT_TRUE(timer->IsPaused());
    EXPECT_FLOAT_EQ(timer->CurrentTime(At(9)), 2);
    timer->Resume(At(9));
    EXPECT_FLOAT_EQ(timer->CurrentTime(At(10)), 3);
    timer->Stop();
    EXPECT_FALSE(timer->IsStarted());
  }
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
