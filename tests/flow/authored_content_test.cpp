// The game scene as authored in content/: it must meet what the level
// progression and the level set-up take for granted.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "flow/authored_game.h"

namespace suntan::game::testing {
namespace {

// Loads the shipped game scene and checks its data against the code that consumes it. StartLevel
// stores the two level numbers, loads the scene and runs one frame, so the canvas, creater and
// state are read only after it. The first tests walk the whole level list and the maker's designs;
// the later ones start single levels and look at the scene that was built, and the last presses
// the finish page's buttons and follows the reloads.
TEST_F(AuthoredGame, LevelListLoopsWithinItself) {
  StartLevel(0, 0);
  const CanvasController& canvas = Canvas();
  const int count = static_cast<int>(Creater().levels.size());
  // Strictly below the count, so both numbers are valid indexes: in a list of 10 the highest
  // allowed is 9. The loop start may equal the maximum, which leaves a loop of one level.
  EXPECT_GT(count, canvas.maxLevel);
  EXPECT_GT(count, canvas.loopStartLevel);
  EXPECT_LE(canvas.loopStartLevel, canvas.maxLevel);
  EXPECT_FALSE(canvas.isFixedLevel);
  EXPECT_FALSE(Creater().levels[0].isMale) << "the first level teaches the swimsuit swipe";
}

TEST_F(AuthoredGame, EveryLevelCanBeBuilt) {
  StartLevel(0, 0);
  const std::vector<Level> levels = Creater().levels;
  const size_t slots = Canvas().refImages.size();
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_EQ(level.isMale, level.characterType == CharacterType::male_01);
    // Stops the test if the character type has no prefab at its index; the cast turns a negative
    // value into a huge one, so that fails too.
    ASSERT_LT(static_cast<size_t>(level.characterType), Creater().characterPrefabs.size());
    EXPECT_LE(level.refImages.size(), slots);
    EXPECT_GE(level.correctStencilCount, 1);
    // Together with the line above, a level with 3 stencils may call for 1 to 3 correct ones,
    // never none and never more than it offers.
    EXPECT_LE(static_cast<size_t>(level.correctStencilCount), level.stencils.size());
    for (const Stencil& stencil : level.stencils) {
      ASSERT_TRUE(stencil.stencilPref);
      const auto* controller = stencil.stencilPref->GetComponent<StencilController>();
      ASSERT_NE(controller, nullptr);
      EXPECT_TRUE(stencil.stencilPref->CompareTag("Stencil"));
      EXPECT_EQ(controller->currentStencil.characterUVCounts.size(), 2u);
      EXPECT_TRUE(controller->stencilMeshObj);
      EXPECT_TRUE(controller->shadow);
    }
    // The material set follows the level's own body, so an empty male set fails only on male
    // levels.
    const auto& sets =
        level.isMale ? Creater().objectMaterialsMale : Creater().objectMaterialsFemale;
    EXPECT_FALSE(sets.empty());
  }
}

// The designs the maker lays out: forty or more, each with an opening big
// enough to cream on both bodies, and no two alike at the strip's size.
TEST_F(AuthoredGame, TheMakersDesignsAreManyAndEveryPairCanBeToldApart) {
  StartLevel(0, 0);
  const LevelCreater& creater = Creater();
  // Checked before Maker() is used, since the rest of the test rests on the scene having a maker.
  ASSERT_TRUE(creater.MakesLevels()) << "the shipped content makes levels past its list";
  const LevelMaker& maker = creater.Maker();
  ASSERT_GE(maker.designCount(), 40u);
  float mostAlike = 0;
  for (int a = 0; a < static_cast<int>(maker.designCount()); ++a) {
    const MakerDesign& design = maker.design(a);
    EXPECT_FALSE(design.open.empty()) << "design " << a;
    for (const float count : design.counts) EXPECT_GE(count, LevelMaker::kMinCount) << a;
    // Taking b below a visits each pair once and never compares a design with itself: 40 designs
    // make 780 pairs. The score is overlap over union, so 30 shared out of 40 covered in total
    // gives 0.75.
    for (int b = 0; b < a; ++b) {
      EXPECT_LT(maker.Similarity(a, b), LevelMaker::kTooAlike) << "designs " << b << ", " << a;
      mostAlike = std::max(mostAlike, maker.Similarity(a, b));
    }
  }
  std::cout << maker.designCount() << " designs; the most alike two overlap " << mostAlike
            << " over their union\n";
}

// A made level past the list is built like an authored one, with its
// reference pictures drawn for its correct stencils.
TEST_F(AuthoredGame, AMadeLevelIsBuiltWithItsReferencePictures) {
  // Both numbers are given because the second would otherwise default to 1.
  StartLevel(200, 200);
  const Level* level = Creater().CurrentLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Creater().stencilContainer->childCount(), static_cast<int>(level->stencils.size()));
  ASSERT_EQ(level->refImages.size(), static_cast<size_t>(level->correctStencilCount));
  for (const auto& picture : level->refImages) {
    ASSERT_TRUE(picture && picture->texture);
    EXPECT_EQ(picture->texture->width(), 96);
  }
  int shown = 0;
  // Adds 1 for each slot that is set and active, so a slot left on beyond the level's correct
  // stencils fails the count below, as does one left off.
  for (const Ref<GameObject>& slot : Canvas().refImages) shown += slot && slot->activeSelf();
  EXPECT_EQ(shown, level->correctStencilCount);
}

TEST_F(AuthoredGame, FemaleLevelSetUp) {
  // The second number stays at its default of 1, so the comparison with levels[2] below also shows
  // that the first number picks the level.
  StartLevel(2);
  ASSERT_TRUE(Creater().character);
  const CharacterController& character = *Creater().characterController;
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
  ASSERT_TRUE(character.swimSuitMeshRenderer);
  EXPECT_GE(character.swimSuitMeshRenderer->mesh->blendShapes.size(), 4u);
  // The finish swimsuit must be present yet still hidden when the level starts.
  EXPECT_TRUE(character.finishSwimSuit && !character.finishSwimSuit->activeSelf());
  EXPECT_TRUE(character.uVHandler);
  EXPECT_EQ(Creater().stencilContainer->childCount(),
            static_cast<int>(Creater().levels[2].stencils.size()));
  // Rests on this level being authored with two stages; changing that in the content changes this
  // text.
  EXPECT_EQ(Canvas().sliderStageText->text, "1/2");
  EXPECT_TRUE(Canvas().refImages[0]->activeSelf());
}

TEST_F(AuthoredGame, MaleLevelSetUp) {
  StartLevel(4);
  // Index 4 must stay a male level in the content, as only those open on the stencil puzzle with
  // no shirt stage before it.
  ASSERT_TRUE(Creater().levels[4].isMale);
  EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  driver.Run(200);  // half a second's wait, then the bar eases in
  // Compared exactly, so the 200 frames must outlast the whole move and the camera must end on the
  // reference point itself, not merely near it.
  EXPECT_EQ(Cameras().camera->transform().localPosition(), Cameras().zoomInRef->localPosition());
  EXPECT_EQ(Canvas().levelSlider->GetComponent<RectTransform>()->anchoredPosition3D(), Vec3(0));
}

TEST_F(AuthoredGame, FinishPageButtonsReachTheEventManager) {
  StartLevel(1);
  Canvas().finishPanel->SetActive(true);
  Canvas().winPanel->SetActive(true);
  GameObject* next = runtime.Find("Canvas/FinishPanel/WinPanel/NextButton");
  ASSERT_NE(next, nullptr);
  next->GetComponent<Button>()->onClick.Invoke();
  // The press only asks for the reload, which comes at the end of a frame; until this one has run,
  // Canvas() is still the old scene's.
  driver.RunFrame();
  EXPECT_EQ(Canvas().level, 2);
  EXPECT_EQ(Canvas().currentLevel, 2);

  std::vector<std::string> log;
  // Attached after the Next press, so the log holds only what Restart causes.
  const ScopedLogSink sink([&](LogLevel, std::string_view line) { log.emplace_back(line); });
  // Taken from the scene that Next loaded; the reference turns false once its object is destroyed,
  // which is how the second reload is seen.
  const Ref<EventManager> before = EventManager::instance;
  // Looked up afresh, since objects found before the reload are gone.
  GameObject* restart = runtime.Find("Canvas/FinishPanel/FailPanel/RestartButton");
  ASSERT_NE(restart, nullptr);
  restart->GetComponent<Button>()->onClick.Invoke();
  driver.RunFrame();
  EXPECT_FALSE(before) << "the game scene was loaded again";
  EXPECT_NE(std::find(log.begin(), log.end(), "ClickRestartButton"), log.end());
  // Next raised both numbers from 1 to 2; Restart must leave them there.
  EXPECT_EQ(Canvas().level, 2);
  EXPECT_EQ(Canvas().currentLevel, 2);
}

}  // namespace
}  // namespace suntan::game::testing
