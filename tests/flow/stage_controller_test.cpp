/*
 * Drives the stages of a level from laying a stencil to the end: a swipe starts the tanning fade,
 * and after the last stage the light and timer appear while the props and the done button go. The
 * order is lay, let it settle, swipe, then run out the fade, since the end waits for the fade of
 * the last stage. Calling DoneStage directly skips that path to test the clearing away alone.
 */
#include "flow/stage_controller.h"

#include <gtest/gtest.h>

#include "stencils/stencil_world.h"

namespace suntan::game::testing {
namespace {

// Switches to the stencil puzzle by hand after Begin, which skips the steps before it.
struct ThreeStages : StencilWorld {
  ThreeStages() {
    levels[0] = MakeLevel({.stencils = 3, .correctStencilCount = 3}, stencilTemplate);
    Begin();
    State().currentGameState = GameStates::StencilPuzzle;
  }
  // What the bottle does once the slider is full.
  void SwipeAway() {
    Input().swipeStencil = true;
    Input().SwipeStencil();
  }
  // True only while every child of the camera object is active, so a single hidden prop makes it
  // false.
  bool PropsShown() {
    for (Transform* prop : Cameras().transform().children())
      if (!prop->gameObject().activeSelf()) return false;
    return true;
  }
};

TEST(Stages, TheStageTextCountsTheStencilsAndTheEndWaitsForTheLastSwipe) {
  ThreeStages world;
  EXPECT_EQ(Canvas().stageText, "1/3");
  for (int stage = 1; stage <= 3; ++stage) {
    world.LayOne();
    EXPECT_EQ(Canvas().stageText, std::to_string(stage) + "/3");
    world.Run(60);
    world.SwipeAway();
    EXPECT_EQ(world.Stages().stageCompleted, stage == 3);
    world.Run(95);  // the tanning step: 1.5 s of fade
    EXPECT_EQ(world.PropsShown(), stage < 3) << "stage " << stage;
  }
  EXPECT_TRUE(world.Stages().lightEffect->activeSelf());
  EXPECT_TRUE(Canvas().timer->activeSelf());
  EXPECT_FALSE(Canvas().doneButton->activeSelf());
  EXPECT_EQ(world.Laid().childCount(), 3);
}

TEST(Stages, TheTanningStepFadesForOneAndAHalfSecondsBeforeTheEnd) {
  StencilWorld world;
  world.levels[0] = MakeLevel({.correctStencilCount = 1}, world.stencilTemplate);
  world.Begin();
  State().currentGameState = GameStates::StencilPuzzle;
  world.LayOne();
  world.Input().SwipeStencil();
  auto* fade = world.Character().body->GetComponent<GradualFade>();
  EXPECT_TRUE(fade->enabled());
  EXPECT_TRUE(world.Stages().startBodyChanging) << "the level set-up hands the stages on";
  // A fade of 1.5 s takes about 90 frames at 60 a second: after 88 it must still run, after 91 it
  // must be over.
  world.Run(88);
  EXPECT_TRUE(fade->enabled());
  EXPECT_FALSE(world.Stages().lightEffect->activeSelf());
  world.Run(3);
  EXPECT_FALSE(fade->enabled());
  EXPECT_TRUE(world.Stages().lightEffect->activeSelf()) << "DoneStage after the fade";
}

TEST(Stages, DoneStageHidesThePropsEvenWhileOneIsMoving) {
  ThreeStages world;
  Cameras().MoveObject(Cameras().sunCream, Cameras().sunCreamIn, Cameras().moveSunCream, 0.5f, 0);
  world.Run(5);
  ASSERT_TRUE(Cameras().moveSunCream.running());
  world.Stages().DoneStage();
  EXPECT_FALSE(world.PropsShown());
  // Lets the interrupted move run past its half second, to show that it does not bring the cream
  // back.
  world.Run(60);
  EXPECT_FALSE(Cameras().sunCream->activeSelf());
  const Vec3 slider = Canvas().levelSlider->GetComponent<RectTransform>()->anchoredPosition3D();
  EXPECT_GT(slider.y, 100) << "the progress bar slides away";
}

}  // namespace
}  // namespace suntan::game::testing
