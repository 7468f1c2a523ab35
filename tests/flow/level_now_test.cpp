/*
 * Tests the free functions through which other code asks about the running level and changes it.
 * They are tried in three settings: a runtime without controllers, where reads give empty answers
 * and writes do nothing; objects made by hand, to follow how the strip and the laid container come
 * and go; and a fully loaded GameWorld, where the answers have to match the controllers' own
 * fields.
 */
#include <gtest/gtest.h>

#include "flow/game_world.h"
#include "flow/level_now.h"
#include "platform/physics/box_collider.h"
#include "stencils/interaction_controller.h"
#include "stencils/target_stencil_container_controller.h"

namespace suntan::game::testing {
namespace {

// A scene without the controllers that keep the values: one being torn down,
// or a test's that builds a single component. Every answer is the empty one
// and every write does nothing.
TEST(LevelNow, AsksAndTellsNothingInASceneWithoutItsControllers) {
  // The game types are registered but no scene is loaded, so none of the controllers is created
  // here.
  Runtime runtime;
  TypeRegistry registry;
  suntan::testing::SetUpGameRuntime(runtime, registry);

  EXPECT_EQ(LevelIndex(), -1);
  EXPECT_EQ(CurrentLevelRecord(), nullptr);
  EXPECT_EQ(CurrentLevel(), 0);
  EXPECT_FALSE(OnFirstLevel()) << "no HUD, no tutorials";
  for (const GameStates state : {GameStates::Tutorial, GameStates::StencilPuzzle})
    EXPECT_FALSE(InState(state)) << EnumName(state);
  EXPECT_EQ(LevelCharacterObject(), nullptr);
  EXPECT_EQ(LevelCharacter<CharacterController>(), nullptr);
  EXPECT_EQ(StencilStrip(), nullptr);
  EXPECT_FALSE(SlideMax().has_value());
  EXPECT_EQ(UsedStencilCount(), 0);
  EXPECT_EQ(SliderValue(), 0.0f);
  EXPECT_FALSE(RefImageTicked(0));
  EXPECT_EQ(DoneButton(), nullptr);
  EXPECT_FALSE(IsVideoRecord());
  EXPECT_FALSE(StagesCompleted());
  EXPECT_EQ(LaidStencilScore(), 0.0f);
  EXPECT_EQ(TheStencilHandOff(), nullptr);
  EXPECT_FALSE(GamePaused());
  EXPECT_EQ(LevelMeasurer(), nullptr);
  EXPECT_FALSE(SwipeSwimSuitOff());

  // None of these calls may crash, and the reads after them show that nothing was remembered for a
  // later scene.
  ChangeStage();
  CompleteStages();
  DoneStage();
  SetStageLight(true);
  AnnounceLevelEnd(true);
  SetLaidStencilColliders(false);
  EXPECT_FALSE(StagesCompleted());
  SetGameState(GameStates::Finish);
  CountUsedStencil();
  SetSliderValue(1);
  SetStageText("2/3");
  SetAccuracyRate(50);
  TickRefImage(0);
  ShowFinishHud();
  MakeConfetti();
  StartTutorial(TutorialTypes::DragStencil);
  StopTutorial();
  StopTutorialOf(TutorialTypes::DragStencil);
  // A null object is accepted too and ignored.
  SetActive(nullptr, true);
  EXPECT_EQ(UsedStencilCount(), 0);
  EXPECT_EQ(SliderValue(), 0.0f);
}

// The strip and the laid-stencil container live in a folder above the level
// now and register themselves: the last one made answers, and once it is
// gone nothing does, not the one it replaced.
TEST(LevelNow, TheStripAndTheLaidStencilsAnswerOnlyWhileTheyLive) {
  Runtime runtime;
  TypeRegistry registry;
  suntan::testing::SetUpGameRuntime(runtime, registry);
  // This first strip stays alive to the end of the test. It shows that a replaced strip does not
  // come back when its successor is destroyed.
  GameObject& first = runtime.CreateObject("InteractionController");
  first.AddComponent<InteractionController>();
  GameObject& strip = runtime.CreateObject("InteractionController");
  auto* input = strip.AddComponent<InteractionController>();
  GameObject& laid = runtime.CreateObject("TargetStencilContainer");
  auto* container = laid.AddComponent<TargetStencilContainerController>();
  GameObject& stencil = runtime.CreateObject("Laid", &laid.transform());
  auto* collider = stencil.AddComponent<BoxCollider>();

  EXPECT_EQ(TheStencilHandOff(), input) << "the last strip made";
  // Set by hand in place of a drag. StencilOnBody reports this object as it is, and LaidStencil
  // reports it as well because its parent is the laid container.
  input->currentStencilObject = &stencil;
  EXPECT_EQ(TheStencilHandOff()->StencilOnBody(), &stencil);
  EXPECT_EQ(TheStencilHandOff()->LaidStencil(), &stencil) << "it lies in the laid container";
  SetLaidStencilColliders(false);
  EXPECT_FALSE(collider->enabled());
  SetLaidStencilColliders(true);
  EXPECT_TRUE(collider->enabled());
  EXPECT_EQ(LaidStencilScore(), container->ControlTargetStencil());

  runtime.Destroy(&strip);
  runtime.Destroy(&laid);
  // The step lets the destruction take effect before the answers are checked.
  runtime.Step(1.0 / 60);
  EXPECT_EQ(TheStencilHandOff(), nullptr);
  EXPECT_EQ(LaidStencilScore(), 0.0f);
  // With the container gone there is nothing to switch; the call just has to return.
  SetLaidStencilColliders(false);
}

TEST(LevelNow, AnswersForTheLevelTheSceneWasLoadedFor) {
  GameWorld world;
  // The two numbers differ on purpose in this test: 2 is the index of the level record, 5 the
  // count that CurrentLevel reports, so mixing them up would fail.
  world.store().SetInt("level", 2);
  world.store().SetInt("currentLevel", 5);
  // Replaced before StartGame, as the scene build copies the list.
  world.levels[2] = MakeLevel({.stencils = 5, .correctStencilCount = 3}, world.stencilTemplate);
  world.StartGame();

  EXPECT_EQ(LevelIndex(), 2);
  // The record is the creator's copy, not the entry in world.levels, so the address is compared
  // with the creator's list.
  EXPECT_EQ(CurrentLevelRecord(), &Creater().levels[2]);
  EXPECT_EQ(CurrentLevel(), 5);
  EXPECT_FALSE(OnFirstLevel());
  EXPECT_TRUE(InState(GameStates::TakingOfShirt));
  EXPECT_EQ(LevelCharacterObject(), Creater().character.get());
  EXPECT_EQ(LevelCharacter<CharacterController>(), Creater().characterController.get());
  EXPECT_EQ(StencilStrip(), Creater().stencilContainer.get());
  EXPECT_EQ(SlideMax(), Creater().slideMax);
  EXPECT_EQ(LevelMeasurer(), Creater().characterController->uVHandler.get());

  // From here on each write goes through a free function and is read back from the controller
  // itself, which shows that no second copy of the value is kept.
  CountUsedStencil();
  EXPECT_EQ(Creater().usedStencilCount, 1);
  EXPECT_EQ(UsedStencilCount(), 1);
  SetGameState(GameStates::StencilPuzzle);
  EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  SetSliderValue(0.5f);
  EXPECT_EQ(Canvas().sliderValue, 0.5f);
  EXPECT_EQ(SliderValue(), 0.5f);
  SetStageText("2/3");
  EXPECT_EQ(Canvas().sliderStageText->text, "2/3");
}

TEST(LevelNow, TheFirstLevelIsTheOneWithNoLevelCompleted) {
  // Nothing is written to the store, so the count of completed levels is read as 0, and that makes
  // it the first level.
  GameWorld world;
  world.StartGame();
  EXPECT_EQ(CurrentLevel(), 0);
  EXPECT_TRUE(OnFirstLevel());
}

}  // namespace
}  // namespace suntan::game::testing
