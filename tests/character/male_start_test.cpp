/*
 * Checks that a level with a male character goes straight to the stencil stage, without a swipe
 * and without a tutorial. The start begins in the first frame after the game is loaded and runs as
 * a routine that moves the camera, the stencil background and the level bar. Level and save must
 * therefore be set before loading, and listeners added before that first frame.
 */
#include <gtest/gtest.h>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

struct MaleWorld : GameWorld {
  MaleWorld() {
    levels[0] = MakeLevel({.isMale = true}, stencilTemplate);
    store().SetInt("currentLevel", 1);
    LoadGame();
    driver.RunFrame();  // set-up: the male start begins here
  }
  CharacterController& Character() { return *Creater().characterController; }
  Vec3 SliderPosition() {
    return Canvas().levelSlider->GetComponent<RectTransform>()->anchoredPosition3D();
  }
};

TEST(MaleStart, OpensTheStencilStageWithoutASwipe) {
  MaleWorld world;
  EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  EXPECT_TRUE(Cameras().moveCamera.running());
  EXPECT_TRUE(Cameras().moveStencilsBG.running());
  EXPECT_EQ(world.Character().cameraController, CameraController::instance);

  // With the set-up frame this makes 26, just short of the 30 in half a second at 60 a second. Ten
  // more pass it, so the bar must have moved by then.
  world.driver.Run(25);
  EXPECT_EQ(world.SliderPosition(), Vec3(0, 150, 0)) << "the bar waits half a second";
  world.driver.Run(10);
  EXPECT_LT(world.SliderPosition().y, 150);
  world.driver.Run(200);
  EXPECT_EQ(world.SliderPosition(), Vec3(0));
  EXPECT_EQ(Cameras().camera->transform().localPosition(), Cameras().zoomInRef->localPosition());
  EXPECT_EQ(Cameras().stencilBG->transform().localPosition(),
            Cameras().stencilsBGIn->localPosition());
}

TEST(MaleStart, SecondCallStartsNothing) {
  MaleWorld world;
  world.driver.Run(100);
  // The first start must be over, so that the second call is turned down for having been made
  // before and not because a routine is still running.
  ASSERT_FALSE(world.Character().startGameMale.running());
  // A place where no camera move ends, so any move started again would show.
  Cameras().camera->transform().SetLocalPosition(Vec3(9));
  world.Character().StartGameMale();
  world.driver.Run(100);
  EXPECT_EQ(Cameras().camera->transform().localPosition(), Vec3(9));
  EXPECT_FALSE(Cameras().moveCamera.running());
}

TEST(MaleStart, NoTutorialIsRaised) {
  // MaleWorld is not used because its constructor already runs the frame in which the start
  // begins. The listener has to go in between loading and that frame.
  GameWorld world;
  world.levels[0] = MakeLevel({.isMale = true}, world.stencilTemplate);
  world.store().SetInt("currentLevel", 1);
  std::vector<TutorialTypes> started;
  world.LoadGame();
  Events().OnStartTutorial.Add([&](TutorialTypes type) { started.push_back(type); });
  world.driver.Run(120);
  EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace suntan::game::testing
