/*
 * Runs timer extensions, components that sit beside a timer on one object, and checks what they
 * announce. Place builds the timer and the extension in one scene; a test then steps a world with
 * half-second frames, starts the timer by hand and compares world.journal with the expected
 * entries. An entry reads name(value)@clock, so the frame is pinned as well as the value; RunWaves
 * writes the timer's own time after the @ instead. Many tests run one frame before StartTimer, so
 * timer time there trails the clock by 0.5.
 */
#include <gtest/gtest.h>

#include "timer_world.h"
#include "timers/extensions.h"
#include "timers/timer_components.h"

namespace Quillmarrow::DevTools::Tallyloom::Extensions {
namespace {

using suntan::Color;
using testing::Journal;
using testing::TimerWorld;

// Places a countdown (or a stopwatch) and an extension next to it.
template <class X, class Timer_H = CooldownTimer_H>
std::pair<Timer_H*, X*> Place(TimerWorld& world,
                              const std::type_identity_t<std::function<void(Timer_H&)>>& timerSetup,
                              const std::type_identity_t<std::function<void(X&)>>& extensionSetup) {
  // std::type_identity_t keeps the two setup parameters out of deduction, so a plain lambda can
  // convert to std::function and the caller names just X and, for a stopwatch, Timer_H.
  Timer_H* timer = nullptr;
  X* extension = nullptr;
  world.runtime.BuildScene([&] {
    suntan::GameObject& object = world.runtime.CreateObject("Timer");
    timer = object.AddComponent<Timer_H>();
    timerSetup(*timer);
    extension = object.AddComponent<X>();
    extensionSetup(*extension);
  });
  // Both are plain pointers into the scene; they must not be used once the component is destroyed
  // or the world is gone.
  return {timer, extension};
}

TEST(TimerPercentage_X_H, PercentageTextIsTheWholePercentNeverRoundedUp) {
  struct Case {
    float fraction;
    const char* text;
  };
  // The percent is cut, not rounded: 0.9999 is 99.99 and gives 99, 0.014 is 1.4 and gives 1. NaN
  // gives 0%, and a huge fraction is held at 2147483520, the largest float that fits a 32-bit int.
  for (const Case& c : std::vector<Case>{{0, "0%"},
                                         {0.5f, "50%"},
                                         {0.9999f, "99%"},
                                         {0.25f, "25%"},
                                         {1, "100%"},
                                         {0.3f, "30%"},
                                         {0.014f, "1%"},
                                         {std::nanf(""), "0%"},
                                         {1e30f, "2147483520%"}}) {
    SCOPED_TRACE(c.fraction);
    EXPECT_EQ(TimerPercentage_X_H::PercentageText(c.fraction), c.text);
  }
}

TEST(TimerPercentage_X_H, ReportsFractionTextAndColourOfTheRun) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "not inverted");
    TimerWorld world(0.5);
    auto [timer, percentage] = Place<TimerPercentage_X_H>(
        world,
        [&](CooldownTimer_H& t) {
          t.timer.cooldown = 4;
          t.timer.inverted = inverted;
        },
        [&](TimerPercentage_X_H& p) {
          // Black at 0 and white at 1 make the red channel equal to the fraction, so the colour
          // can be checked as a number.
          p.gradient.colorKeys = {{0, Color(0, 0, 0)}, {1, Color(1, 1, 1)}};
          world.Note(p.CurrentTimePercentage, "fraction");
          world.Note(p.CurrentTime100Percentage, "text");
          p.CurrentPercentageColor.AddListener(
              [&world](Color c) { world.journal.push_back("grey(" + testing::Stamp(c.r) + ")"); });
        });
    world.driver.RunFrame();
    timer->StartTimer();
    world.RunUntilClock(3.5f);  // three quarters of the run
    const Journal expected = inverted
                                 ? Journal{"fraction(0.25)@3.5", "text(25%)@3.5", "grey(0.25)"}
                                 : Journal{"fraction(0.75)@3.5", "text(75%)@3.5", "grey(0.75)"};
    // Guards the iterator arithmetic below. The comparison covers the last frame's three entries
    // and also pins their order.
    ASSERT_GE(world.journal.size(), 3u);
    EXPECT_EQ(Journal(world.journal.end() - 3, world.journal.end()), expected);
  }
}

TEST(TimerText_X_H, WritesPlainAndClockTextWhileTheTimerRuns) {
  TimerWorld world(0.5);
  auto [timer, text] = Place<TimerText_X_H, InfiniteTimer_H>(
      world, [](InfiniteTimer_H&) {},
      [&](TimerText_X_H& x) {
        x.textFormat = "0.0";
        x.clockMaxType = Time_Ts::Minutes;
        world.Note(x.CurrentTime, "plain");
        world.Note(x.ClockCurrentTime, "clock");
      });
  world.RunUntilClock(2);
  EXPECT_TRUE(world.journal.empty()) << "it runs from the timer's start only";
  timer->StartTimer();
  // The start at clock 2 leaves 61.5 s on the stopwatch. The clock text fits rounding a half to
  // the even second: 61.5 gives 01:02, while 0.5 gives 00:00 in the loop test below.
  world.RunUntilClock(63.5f);
  EXPECT_EQ(Journal(world.journal.end() - 2, world.journal.end()),
            (Journal{"plain(61.5)@63.5", "clock(01:02)@63.5"}));
}

TEST(TimerText_X_H, NeverRunsNextToACountdownThatNeverStarts) {
  TimerWorld world(0.5);
  Place<TimerText_X_H>(
      world, [](CooldownTimer_H& t) { t.timer.cooldown = 3; },
      [&](TimerText_X_H& x) { world.Note(x.CurrentTime, "plain"); });
  world.RunUntilClock(5);
  EXPECT_TRUE(world.journal.empty());
}

TEST(ATimer_X_H, StopsWhenTheCountdownIsReadyButALoopRestartsItForGood) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    TimerWorld world(0.5);
    auto [timer, text] = Place<TimerText_X_H>(
        world,
        [&](CooldownTimer_H& t) {
          t.timer.cooldown = 1;
          t.loop = loop;
        },
        [&](TimerText_X_H& x) { world.Note(x.ClockCurrentTime, "clock"); });
    world.driver.RunFrame();
    timer->StartTimer();  // ready at 1.5, 2.5, 3.5 ... when looping
    world.RunUntilClock(4);
    EXPECT_EQ(world.Entries("clock")[0], "clock(00:00)@1");
    // With the old entries gone, the one frame that follows decides: at 4.5 a single run has been
    // over since 1.5, while a loop is still writing.
    world.journal.clear();
    world.driver.RunFrame();
    EXPECT_EQ(world.journal.empty(), !loop);
  }
}

TEST(ATimer_X_H, EveryShowingBeforeTheStartAddsOneMoreRunPerFrame) {
  TimerWorld world(0.5);
  auto [timer, text] = Place<TimerText_X_H>(
      world, [](CooldownTimer_H& t) { t.timer.cooldown = 10; },
      [&](TimerText_X_H& x) { world.Note(x.CurrentTime, "plain"); });
  world.driver.RunFrame();
  // Each showing subscribes to the timer again, and hiding does not take the old subscription
  // away. The first showing and these two make three, so one StartTimer begins three runs and a
  // frame writes three entries.
  for (int i = 0; i < 2; ++i) {
    text->gameObject().SetActive(false);
    text->gameObject().SetActive(true);
  }
  timer->StartTimer();
  world.journal.clear();
  world.driver.RunFrame();
  EXPECT_EQ(world.journal.size(), 3u);
}

TEST(ATimer_X_H, WithoutATimerItReportsAndStaysQuiet) {
  TimerWorld world(0.5);
  Journal errors;
  suntan::ScopedLogSink sink([&](suntan::LogLevel level, std::string_view line) {
    if (level == suntan::LogLevel::Error) errors.emplace_back(line);
  });
  suntan::Log::SetEchoToStderr(false);
  TimerPercentage_X_H* alone = nullptr;
  world.runtime.BuildScene(
      [&] { alone = world.runtime.CreateObject("Lonely").AddComponent<TimerPercentage_X_H>(); });
  // Restored before the first ASSERT, which could return from the test and leave the echo off for
  // later tests.
  suntan::Log::SetEchoToStderr(true);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Lonely"), std::string::npos);
  alone->Starting();  // an authored control may still call it
  world.driver.Run(3);
  EXPECT_EQ(alone->Timer_H(), nullptr);
}

TEST(ATimer_X_H, ADestroyedExtensionLeavesItsTimersLists) {
  TimerWorld world(0.5);
  auto [timer, text] = Place<TimerText_X_H>(
      world, [](CooldownTimer_H& t) { t.timer.cooldown = 10; }, [](TimerText_X_H&) {});
  text->gameObject().SetActive(false);
  text->gameObject().SetActive(true);
  EXPECT_EQ(timer->start_restart_stop.Started.listeners.size(), 2u);
  world.runtime.Destroy(text);
  // The lists are checked after a frame has run, so the destruction has taken effect. Both
  // subscriptions must go, not just the latest.
  world.driver.RunFrame();
  EXPECT_EQ(timer->start_restart_stop.Started.listeners.size(), 0u);
  EXPECT_EQ(timer->start_restart_stop.Restarted.listeners.size(), 0u);
  EXPECT_EQ(timer->ready.Ready.listeners.size(), 0u);
}

// The timer time at which each wave fired, with its repeat count.
Journal RunWaves(const std::vector<Wave>& configured, const float until) {
  TimerWorld world(0.5);
  auto [timer, waves] = Place<TimerWaves_X_H, InfiniteTimer_H>(
      world, [](InfiniteTimer_H&) {},
      [&](TimerWaves_X_H& x) {
        x.waves = configured;
        for (size_t i = 0; i < x.waves.size(); ++i) {
          if (!x.waves[i].OnWaved) continue;
          // i is copied because the handler outlives the loop. The captured timer is the extension
          // itself; its Timer_H() is asked when the wave fires, so the entry carries the time of
          // the run.
          x.waves[i].OnWaved->AddListener([&world, i, timer = &x](int repeat) {
            world.journal.push_back("wave" + std::to_string(i) + "(" + std::to_string(repeat) +
                                    ")@" + testing::Stamp(timer->Timer_H()->CurrentTimeNow()));
          });
        }
      });
  world.driver.RunFrame();
  timer->StartTimer();  // timer time = clock - 0.5
  world.RunUntilClock(until + 0.5f);
  return world.journal;
}

// A default Wave has an OnWaved list, which the three-argument constructor leaves unset. Mind the
// order: this helper takes multiplier before maxRepeat, the constructor takes them the other way
// round.
Wave Configured(const float waveTime, const int multiplier, const int maxRepeat) {
  Wave wave;
  wave.waveTime = waveTime;
  wave.multiplier = multiplier;
  wave.maxRepeat = maxRepeat;
  return wave;
}

TEST(TimerWaves_X_H, ALimitedWaveFiresUpToItsLimit) {
  // Reaching the due time exactly is not enough: nothing fires at 5.0, and the frame at 5.5 does.
  // After the third firing the run to 30 adds nothing.
  EXPECT_EQ(RunWaves({Configured(5, 1, 3)}, 30),
            (Journal{"wave0(1)@5.5", "wave0(2)@10.5", "wave0(3)@15.5"}));
}

TEST(TimerWaves_X_H, AMultiplierStretchesTheIntervalAndTheCount) {
  // A wave is due at (repeat + 1) * waveTime * multiplier, and firing adds multiplier to repeat.
  // Here that is 1 * 10, then (2 + 1) * 10 = 30 and (4 + 1) * 10 = 50; the next, 70, lies past the
  // end.
  EXPECT_EQ(RunWaves({Configured(5, 2, 0)}, 60),
            (Journal{"wave0(2)@10.5", "wave0(4)@30.5", "wave0(6)@50.5"}));
}

TEST(TimerWaves_X_H, WavesRunSideBySideAndOnlyAWaveWithAListFires) {
  const Journal fired = RunWaves({Configured(2, 1, 2), Wave(1, 0, 1), Configured(3, 1, 1)}, 5);
  EXPECT_EQ(fired, (Journal{"wave0(1)@2.5", "wave2(1)@3.5", "wave0(2)@4.5"}));
}

TEST(TimerWaves_X_H, ARestartOfTheTimerDoesNotResetTheWaves) {
  TimerWorld world(0.5);
  auto [timer, waves] = Place<TimerWaves_X_H, InfiniteTimer_H>(
      world, [](InfiniteTimer_H&) {},
      [&](TimerWaves_X_H& x) {
        x.waves = {Configured(2, 1, 0)};
        world.Note(*x.waves[0].OnWaved, "wave");
      });
  world.driver.RunFrame();
  timer->StartTimer();
  world.RunUntilClock(3.5f);  // timer time 3: the first wave is behind it
  // The timer goes back to 0 but the wave keeps its repeat of 1, so it is next due at (1 + 1) * 2
  // = 4. That is clock 7.5, and the frame at 8 fires it.
  timer->RestartTimer();
  world.RunUntilClock(8.5f);  // timer time 5: the second wave waits for 4
  EXPECT_EQ(world.journal, (Journal{"wave(1)@3", "wave(2)@8"}));
}

TEST(Wave, Properties) {
  // waveTime 2, maxRepeat 0 and multiplier 3; a maxRepeat of 0 reads as the largest int. At repeat
  // 0 the next wave is 1 * 6 and the previous -1 * 6; Increase makes the repeat 3, giving 4 * 6 =
  // 24 and 2 * 6 = 12.
  Wave wave(2, 0, 3);
  EXPECT_FALSE(wave.OnWaved.has_value());
  EXPECT_EQ(wave.MaxRepeat(), 2147483647);
  EXPECT_FLOAT_EQ(wave.NextWave(), 6);
  EXPECT_FLOAT_EQ(wave.PreviousWave(), -6);
  EXPECT_EQ(wave.Increase(), 3);
  EXPECT_FLOAT_EQ(wave.NextWave(), 24);
  EXPECT_FLOAT_EQ(wave.PreviousWave(), 12);

  Wave limited(1, 4, 2);
  EXPECT_FALSE(limited.MaxedOut());
  // Each call adds the multiplier 2, so the repeat goes 2, 4 and meets the limit of 4.
  limited.Increase();
  limited.Increase();
  EXPECT_TRUE(limited.MaxedOut());

  Wave huge(1, 0, 2000000000);
  huge.Increase();
  EXPECT_EQ(huge.Increase(), 2147483647) << "the count stops at the top of its range";
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom::Extensions
