#include <gtest/gtest.h>

#include "flow/game_world.h"
#include "flow/level_now.h"

namespace suntan::game::testing {
namespace {

// A scene without the controllers that keep the values: one being torn down,
// or a test's that builds a single component. Every answer is the empty one
// and every write does nothing.
TEST(LevelNow, AsksAndTellsNothingInASceneWithoutItsControllers) {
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
  SetActive(nullptr, true);
  EXPECT_EQ(UsedStencilCount(), 0);
  EXPECT_EQ(SliderValue(), 0.0f);
}

TEST(LevelNow, AnswersForTheLevelTheSceneWasLoadedFor) {
  GameWorld world;
  world.store().SetInt("level", 2);
  world.store().SetInt("currentLevel", 5);
  world.levels[2] = MakeLevel({.stencils = 5, .correctStencilCount = 3}, world.stencilTemplate);
  world.StartGame();

  EXPECT_EQ(LevelIndex(), 2);
  EXPECT_EQ(CurrentLevelRecord(), &Creater().levels[2]);
  EXPECT_EQ(CurrentLevel(), 5);
  EXPECT_FALSE(OnFirstLevel());
  EXPECT_TRUE(InState(GameStates::TakingOfShirt));
  EXPECT_EQ(LevelCharacterObject(), Creater().character.get());
  EXPECT_EQ(LevelCharacter<CharacterController>(), Creater().characterController.get());
  EXPECT_EQ(StencilStrip(), Creater().stencilContainer.get());
  EXPECT_EQ(SlideMax(), Creater().slideMax);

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
  GameWorld world;
  world.StartGame();
  EXPECT_EQ(CurrentLevel(), 0);
  EXPECT_TRUE(OnFirstLevel());
}

}  // namespace
}  // namespace suntan::game::testing
