/*
 * Checks how the pointer of each frame is put together, and how the game stops while out of sight.
 * A driver asks PointerFor for the coming frame: a script, if set, replaces the player's sample,
 * the hook may then edit the result, and the runtime gets it before it steps. Pointer state
 * carries over from one frame to the next. BackgroundPause is told through Follow whether the game
 * is in sight, and answers whether that changed anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"
#include "platform/drivers/background_pause.h"
#include "platform/drivers/driver.h"
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {
namespace {

struct Step {
  int64_t frame;
  bool down;
  Vec2 position;
};

TEST(ScriptedPointerTest, EventsApplyInFrameOrderAndThePointerHoldsBetweenThem) {
  ScriptedPointer pointer;
  // Out of order on purpose; the two at frame 3 keep their order.
  pointer.SetScript({{5, PointerAction::Up, Vec2(50, 0)},
                     {3, PointerAction::Down, Vec2(30, 0)},
                     {3, PointerAction::Up, Vec2(31, 0)},
                     {2, PointerAction::Down, Vec2(20, 0)},
                     {4, PointerAction::Down, Vec2(40, 0)},
                     {4, PointerAction::Move, Vec2(41, 0)}});
  // Frame 3 applies Down at 30 and then Up at 31, so it ends released at 31; frame 9 has no event
  // and keeps the state of frame 5.
  const std::vector<Step> expected = {
      {1, false, Vec2(0)},    {2, true, Vec2(20, 0)},  {3, false, Vec2(31, 0)},
      {4, true, Vec2(41, 0)}, {5, false, Vec2(50, 0)}, {9, false, Vec2(50, 0)},
  };
  for (const Step& step : expected) {
    const PointerSample sample = pointer.Advance(step.frame);
    EXPECT_EQ(sample.down, step.down) << "frame " << step.frame;
    EXPECT_EQ(sample.position.x, step.position.x) << "frame " << step.frame;
  }
}

// A driver with a player's own pointer, as the window and the page have.
class PlayerDriver final : public Driver {
 public:
  explicit PlayerDriver(Runtime& runtime) : runtime_(runtime) {}
  PointerSample player;
  bool RunFrame() override {
    // The sample is for the frame that Step is about to run, hence the + 1: the first call on a
    // new runtime asks for frame 1.
    runtime_.SetPointer(PointerFor(runtime_.frame() + 1, player));
    runtime_.Step(1.0 / 60.0);
    return true;
  }

 private:
  Runtime& runtime_;
};

TEST(DriverPointerTest, TheScriptStandsInForThePlayerAndTheHookHasTheLastWord) {
  Runtime runtime;
  PlayerDriver driver(runtime);
  driver.player = {true, Vec2(7, 7)};
  driver.RunFrame();
  EXPECT_TRUE(runtime.pointer().held) << "no script: the player's pointer";
  EXPECT_EQ(runtime.pointer().position.x, 7);

  // The script holds a lone Move, so its pointer is up although the player's is still down.
  driver.SetScript({{2, PointerAction::Move, Vec2(3, 4)}});
  std::vector<int64_t> framesSeen;
  driver.SetPointerHook([&](const int64_t frame, PointerSample& sample) {
    framesSeen.push_back(frame);
    EXPECT_FALSE(sample.down) << "the script's pointer, not the player's";
    if (frame == 3) sample = {true, Vec2(9, 9)};
  });
  driver.RunFrame();
  EXPECT_FALSE(runtime.pointer().held);
  EXPECT_EQ(runtime.pointer().position.x, 3);
  driver.RunFrame();
  EXPECT_TRUE(runtime.pointer().held);
  EXPECT_EQ(runtime.pointer().position.x, 9);
  EXPECT_EQ(framesSeen, (std::vector<int64_t>{2, 3}));
}

// No device overwrites the sample here, so the press the hook makes in frame 1 is what the hook is
// given in frame 2.
TEST(DriverPointerTest, HeadlessWithoutAScriptKeepsWhatTheHookMadeOfThePointer) {
  Runtime runtime;
  HeadlessDriver driver(runtime);
  std::vector<PointerSample> given;
  driver.SetPointerHook([&](const int64_t frame, PointerSample& sample) {
    given.push_back(sample);
    if (frame == 1) sample = {true, Vec2(5, 6)};
  });
  driver.Run(2);
  ASSERT_EQ(given.size(), 2u);
  EXPECT_FALSE(given[0].down);
  EXPECT_TRUE(given[1].down);
  EXPECT_EQ(given[1].position.y, 6);
}

TEST(BackgroundPauseTest, AwayTheGameStandsStillAndSilentAndComesBackAsItWas) {
  Runtime runtime;
  auto mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  runtime.SetService<Mixer>(mixer);
  // Not the default of 1, so a return to a fixed value instead of the saved one would fail below.
  runtime.time().set_timeScale(0.5f);
  mixer->SetMuted(true);  // the player's sound setting
  BackgroundPause pause(runtime);

  EXPECT_FALSE(pause.Follow(true)) << "in sight already";
  EXPECT_TRUE(pause.Follow(false));
  // Saving again here would store a scale of 0, and the return would leave the game frozen.
  EXPECT_FALSE(pause.Follow(false)) << "a second hide must not save the paused state";
  EXPECT_TRUE(pause.paused());
  EXPECT_EQ(runtime.time().timeScale(), 0);
  EXPECT_TRUE(mixer->paused());
  EXPECT_TRUE(mixer->muted());

  EXPECT_TRUE(pause.Follow(true));
  EXPECT_EQ(runtime.time().timeScale(), 0.5f);
  EXPECT_FALSE(mixer->paused());
  EXPECT_TRUE(mixer->muted()) << "the player's setting, not sound for everyone";
}

// No Mixer service is registered, so the pause has to work with the time scale alone.
TEST(BackgroundPauseTest, AGameWithoutSoundPausesToo) {
  Runtime runtime;
  BackgroundPause pause(runtime);
  EXPECT_TRUE(pause.Follow(false));
  EXPECT_EQ(runtime.time().timeScale(), 0);
  EXPECT_TRUE(pause.Follow(true));
  EXPECT_EQ(runtime.time().timeScale(), 1);
}

}  // namespace
}  // namespace suntan
