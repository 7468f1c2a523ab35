/*
 * Checks the canvas's timed displays and simple setters in a game world that is stepped frame by
 * frame. A test writes a value through the canvas, runs frames until the routine's handle stops or
 * for a fixed count, and then compares the fill, the label or the store. The routines take their
 * first step inside the call that starts them, so several expectations hold before a frame has
 * run. Tests that must change a setting before the game starts use GameWorld directly instead of
 * HudWorld.
 */
#include <gtest/gtest.h>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

// A game that has already started. The level is stored first so that it is there when StartGame
// runs.
struct HudWorld : GameWorld {
  HudWorld() {
    store().SetInt("currentLevel", 1);
    StartGame();
  }
  Image& Fill() { return *Canvas().sliderFillImage; }
};

TEST(SliderValue, ZeroStopsTheFillAndEmptiesTheBarAtOnce) {
  HudWorld world;
  Canvas().set_SliderValue(0.5f);
  // Five frames are far fewer than the 30 a fill takes at speed 2, so the routine is still running
  // when the zero arrives.
  world.driver.Run(5);
  ASSERT_GT(world.Fill().fillAmount, 0);
  Canvas().set_SliderValue(0);
  EXPECT_EQ(world.Fill().fillAmount, 0);
  EXPECT_FALSE(Canvas().showSliderValue.running());
  // More frames show that the stopped routine does not fill the bar again.
  world.driver.Run(5);
  EXPECT_EQ(world.Fill().fillAmount, 0);
}

TEST(SliderValue, TheValueTheFillAlreadyHasEndsAtTheFirstStep) {
  HudWorld world;
  world.Fill().fillAmount = 0.4f;
  Canvas().set_SliderValue(0.4f);
  // The distance is zero, so the step taken inside the setter already ends the routine and no
  // frame is needed.
  EXPECT_FALSE(Canvas().showSliderValue.running());
  EXPECT_EQ(world.Fill().fillAmount, 0.4f);
}

// The fill covers any distance in 1 / levelSliderSpeed seconds.
TEST(SliderValue, FillTakesTheSameTimeForAnyDistance) {
  // At speed 2 a fill takes half a second, which is 30 frames at 60 a second, whether it covers
  // 0.2 or 1.0. The allowance of one frame covers rounding in the last step, and the fill must
  // still land exactly on the target.
  for (const float target : {0.2f, 1.0f}) {
    GameWorld world;
    world.levelSliderSpeed = 2;
    world.store().SetInt("currentLevel", 1);
    world.StartGame();
    Canvas().set_SliderValue(target);
    const int64_t frames =
        world.driver.RunUntil([&] { return !Canvas().showSliderValue.running(); }, 200);
    EXPECT_NEAR(frames, 30, 1) << "to " << target;
    EXPECT_EQ(Canvas().sliderFillImage->fillAmount, target);
  }
}

TEST(SliderValue, SecondWriteRestartsFromWhereTheFillIs) {
  HudWorld world;  // levelSliderSpeed 2: half a second a fill
  Canvas().set_SliderValue(0.3f);
  // A fill to 0.3 moves about 0.01 a frame, so this stops it about a third of the way, after some
  // ten frames.
  world.driver.RunUntil([&] { return world.Fill().fillAmount >= 0.1f; }, 100);
  const float from = world.Fill().fillAmount;
  Canvas().set_SliderValue(0.6f);  // its first step runs at once
  const float firstStep = world.Fill().fillAmount - from;
  // The step is the new distance times the speed times the frame time. From 0.1 to 0.6 that is 0.5
  // * 2 / 60, about 0.0167.
  EXPECT_NEAR(firstStep, (0.6f - from) * 2 / 60, 1e-5f);
  world.driver.RunFrame();
  EXPECT_NEAR(world.Fill().fillAmount - from, 2 * firstStep, 1e-5f) << "at a constant rate";
  world.driver.RunUntil([&] { return !Canvas().showSliderValue.running(); }, 100);
  EXPECT_EQ(world.Fill().fillAmount, 0.6f);
  EXPECT_EQ(Canvas().SliderValue(), 0.6f);
}

TEST(SliderValue, SpeedZeroNeverMovesAndKeepsRunning) {
  GameWorld world;
  // Set before StartGame, as the level's own setting. Each step then has length zero, so the
  // target is not reached and the routine has no reason to end.
  world.levelSliderSpeed = 0;
  world.StartGame();
  Canvas().set_SliderValue(0.5f);
  world.driver.Run(30);
  EXPECT_EQ(Canvas().sliderFillImage->fillAmount, 0);
  EXPECT_TRUE(Canvas().showSliderValue.running());
}

TEST(SliderValue, LowerValueIsApproachedNotFled) {
  HudWorld world;
  world.Fill().fillAmount = 0.8f;
  Canvas().set_SliderValue(0.5f);
  world.driver.RunUntil([&] { return !Canvas().showSliderValue.running(); }, 100);
  EXPECT_EQ(world.Fill().fillAmount, 0.5f);
}

TEST(Currency, CountsUpFromTheStoredAmount) {
  HudWorld world;
  // Stored after the game has started, so the count has to read the amount when SetCurrency is
  // called.
  world.store().SetFloat("Currency", 120);
  Canvas().SetCurrency(50, 1);
  const Transform& label = Canvas().currencyText->transform();
  EXPECT_EQ(label.localScale(), Canvas().currencyTextAnimScale);
  // Half of the one-second count. The store is already expected to hold an amount between 120 and
  // 170, so it moves along with the count and is not written just at the end.
  world.driver.Run(30);
  const float midway = world.store().GetFloat("Currency");
  EXPECT_GT(midway, 120);
  EXPECT_LT(midway, 170);
  world.driver.RunUntil([&] { return !Canvas().currencyCo.running(); }, 200);

  EXPECT_EQ(world.store().GetFloat("Currency"), 170);
  EXPECT_EQ(Canvas().Currency(), 170);
  EXPECT_EQ(Canvas().currencyText->text, "170");
  EXPECT_EQ(label.localScale(), Vec3(0.82586f));
  EXPECT_TRUE(Canvas().currencyCo == RoutineHandle()) << "the handle is cleared";
}

TEST(Currency, ZeroTimeReachesTheFullAmountAtTheFirstStep) {
  HudWorld world;
  world.store().SetFloat("Currency", 10);
  Canvas().SetCurrency(5, 0);
  // With a time of zero the label shows 10 + 5 as soon as the call returns. The store is looked at
  // one frame later.
  EXPECT_EQ(Canvas().currencyText->text, "15");
  world.driver.RunFrame();
  EXPECT_EQ(world.store().GetFloat("Currency"), 15);
}

TEST(Currency, NewCountStopsTheRunningOne) {
  HudWorld world;
  world.store().SetFloat("Currency", 0);
  Canvas().SetCurrency(100, 1);
  world.driver.Run(30);
  Canvas().SetCurrency(10, 0);
  // Ninety frames are longer than the whole first count of one second. Had it kept running it
  // would have brought the store to 100, so a lower amount shows that it was stopped part way and
  // that the 10 was added to what it had reached.
  world.driver.Run(90);
  const float stored = world.store().GetFloat("Currency");
  EXPECT_GT(stored, 10);
  EXPECT_LT(stored, 100) << "the first count ended where the second one started";
}

TEST(GoToTargetPosition, WithinATenthSnapsAndEndsInTheSameFrame) {
  HudWorld world;
  auto* slider = Canvas().levelSlider->GetComponent<RectTransform>();
  // The distance from the target is about 0.07, below the 0.1 at which the routine snaps. It
  // therefore ends inside StartRoutine, and the handle is already finished.
  slider->SetAnchoredPosition3D(Vec3(0.05f, 0.05f, 0));
  const RoutineHandle handle =
      Canvas().StartRoutine(CanvasController::GoToTargetPosition(slider, Vec3(0)));
  EXPECT_FALSE(handle.running());
  EXPECT_EQ(slider->anchoredPosition3D(), Vec3(0));
}

TEST(GoToTargetPosition, ClosesAFixedShareOfTheGapEachFrame) {
  HudWorld world;
  auto* slider = Canvas().levelSlider->GetComponent<RectTransform>();
  slider->SetAnchoredPosition3D(Vec3(0, 150, 0));
  world.driver.RunFrame();  // a frame time to step with
  const RoutineHandle handle =
      Canvas().StartRoutine(CanvasController::GoToTargetPosition(slider, Vec3(0)));
  // The first step takes 4 / 60 of the gap, so 150 becomes 140.
  EXPECT_NEAR(slider->anchoredPosition3D().y, 150 * (1 - 4.0f / 60), 1e-3f);
  // Each frame leaves 14/15 of the gap, so alone it would never reach zero. It falls below 0.1
  // after a little over 100 frames, and the snap then makes the position exact.
  world.driver.RunUntil([&] { return !handle.running(); }, 1000);
  EXPECT_EQ(slider->anchoredPosition3D(), Vec3(0));
}

TEST(CanvasValues, AccuracyRateReadsBackAsAFraction) {
  HudWorld world;
  // Written as a percentage and read as a fraction: 75 gives 0.75.
  Canvas().set_AccuracyRate(75);
  EXPECT_FLOAT_EQ(Canvas().AccuracyRate(), 0.75f);
}

TEST(CanvasValues, FirstFrameShowsTheConfiguredGroups) {
  for (const bool shown : {false, true}) {
    GameWorld world;
    // The flags have to be set between loading and the first frame, because that frame applies
    // them to the groups.
    world.LoadGame();
    Canvas().hasCurrency = shown;
    Canvas().hasLevelInfo = shown;
    world.driver.RunFrame();
    EXPECT_EQ(Canvas().currencyObj->activeSelf(), shown);
    EXPECT_EQ(Canvas().levelInfo->gameObject().activeSelf(), shown);
  }
}

TEST(CanvasValues, GameObjectActivaterShowsAndHides) {
  HudWorld world;
  GameObject& panel = *Canvas().finishPanel;
  Canvas().GameObjectActivater(&panel, true);
  EXPECT_TRUE(panel.activeSelf());
  Canvas().GameObjectActivater(&panel, false);
  EXPECT_FALSE(panel.activeSelf());
  // No expectation follows: the call passes by returning.
  Canvas().GameObjectActivater(nullptr, true);
}

}  // namespace
}  // namespace suntan::game::testing
