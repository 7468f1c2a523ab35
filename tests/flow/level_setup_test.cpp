/*
 * Starts a GameWorld and checks what the level set-up leaves behind: the strip of stencils, its
 * board, the HUD, the dressed character, the stored preferences and the tutorials. The levels,
 * templates and stored values are changed before the game starts, because the set-up reads them
 * while it builds. StartGame serves where the finished level is enough. LoadGame followed by a
 * single frame leaves a gap in which a listener can join before the level is built. Expected
 * values are written out as numbers or taken from the world's own sets, and the last test checks
 * the row arithmetic without any world.
 */
#include <gtest/gtest.h>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

// Keeps the order of the container's children, so a comparison with a left-to-right list also pins
// the order of the copies. The positions are local to the container, whose own place and scale do
// not enter.
std::vector<float> StripXs() {
  std::vector<float> xs;
  for (const Transform* child : Creater().stencilContainer->children())
    xs.push_back(child->localPosition().x);
  return xs;
}

TEST(LevelSetUp, StripLaysStencilsInARowCentredOnTheStrip) {
  struct Case {
    int stencils;
    float distance;
    std::vector<float> xs;
    float slideMax;
  };
  const float d = 0.2f;
  // Four stencils 0.2 apart sit at -0.3, -0.1, 0.1 and 0.3. Three slide up to 0.15 and the other
  // short strips up to 0.23, while five reach 2 * 0.2 = 0.4, the place of the outermost one. Five
  // with no spacing have no length to bring in and stay at 0.23.
  for (const Case& c :
       {Case{1, d, {0}, 0.23f}, Case{2, d, {-d / 2, d / 2}, 0.23f}, Case{3, d, {-d, 0, d}, 0.15f},
        Case{4, d, {-1.5f * d, -0.5f * d, 0.5f * d, 1.5f * d}, 0.23f},
        // A long strip slides far enough to bring its outermost stencils in.
        Case{5, d, {-2 * d, -d, 0, d, 2 * d}, 2 * d},
        Case{6, d, {-2.5f * d, -1.5f * d, -0.5f * d, 0.5f * d, 1.5f * d, 2.5f * d}, 2.5f * d},
        Case{5, 0, {0, 0, 0, 0, 0}, 0.23f}, Case{3, 0, {0, 0, 0}, 0.15f},
        Case{4, 0, {0, 0, 0, 0}, 0.23f}}) {
    GameWorld world;
    world.levels[0] =
        MakeLevel({.stencils = c.stencils, .stencilDistance = c.distance}, world.stencilTemplate);
    world.StartGame();

    const std::vector<float> xs = StripXs();
    // The sizes must agree before the loop indexes both lists; a failure here leaves the whole
    // test, not just this case.
    ASSERT_EQ(xs.size(), c.xs.size()) << c.stencils << " stencils";
    for (size_t i = 0; i < xs.size(); ++i)
      EXPECT_NEAR(xs[i], c.xs[i], 1e-6f) << c.stencils << " stencils, copy " << i;
    EXPECT_FLOAT_EQ(Creater().slideMax, c.slideMax) << c.stencils << " stencils";
    // Ids follow the place in the level, counted from 0.
    for (int i = 0; i < c.stencils; ++i) EXPECT_EQ(Creater().levels[0].stencils[i].id, i);
  }
}

TEST(LevelSetUp, TheBoardWidensForAStripLongerThanItWasAuthoredFor) {
  struct Case {
    int stencils;
    float width;  // the board's width afterwards, in its parent's units
  };
  // The container at 0.75 of the board's parent, the sheets 0.18 wide, a rim
  // of 0.05: a board of 0.72 holds four 0.22 apart and is widened for more.
  for (const Case& c : {Case{2, 0.72f}, Case{4, 0.72f}, Case{5, (4 * 0.22f + 0.23f) * 0.75f},
                        Case{6, (5 * 0.22f + 0.23f) * 0.75f}}) {
    GameWorld world;
    world.StartGame();
    LevelCreater& creater = Creater();
    // The container's scale and the board have to be in place before CreateStencils, which works
    // out the width from them. StartGame has already built a strip by then, so this is a second,
    // direct call.
    creater.stencilContainer->SetLocalScale(Vec3(0.75f));
    GameObject& board = world.runtime.CreateObject("Board");
    board.transform().SetLocalScale(Vec3(0.72f, 0.8f, 1));
    creater.stripBoard = &board.transform();
    Level level =
        MakeLevel({.stencils = c.stencils, .stencilDistance = 0.22f}, world.stencilTemplate);
    creater.CreateStencils(level);
    EXPECT_NEAR(board.transform().localScale().x, c.width, 1e-5f) << c.stencils << " stencils";
    // Only the width may follow the strip; the height stays as authored.
    EXPECT_FLOAT_EQ(board.transform().localScale().y, 0.8f);
  }
}

TEST(LevelSetUp, StripCopiesAreTheStencilTemplateWithoutShadows) {
  GameWorld world;
  world.StartGame();
  for (const Transform* child : Creater().stencilContainer->children()) {
    const auto* stencil = child->gameObject().GetComponent<StencilController>();
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->currentStencil.characterUVCounts, (std::vector<float>{100, 80}));
    const auto* renderer = stencil->stencilMeshObj->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The mesh object must hang below this very copy. A reference still pointing into the template
    // would fail here, and switching shadows off through it would change the template instead.
    EXPECT_TRUE(stencil->stencilMeshObj->transform().IsChildOf(child));
    EXPECT_FALSE(renderer->castShadows);
    EXPECT_FALSE(renderer->receiveShadows);
  }
}

TEST(LevelSetUp, WritesTheFirstStageTextAndShowsTheReferencePictures) {
  GameWorld world;
  world.levels[0] = MakeLevel({.correctStencilCount = 3, .refImages = 2}, world.stencilTemplate);
  world.StartGame();

  EXPECT_EQ(Canvas().StageText(), "1/3");
  EXPECT_EQ(Canvas().sliderStageText->text, "1/3");
  for (int i = 0; i < 4; ++i) {
    GameObject& slot = *Canvas().refImages[i];
    // Two pictures fill slots 0 and 1; slots 2 and 3 must be hidden and hold no sprite.
    const bool filled = i < 2;
    EXPECT_EQ(slot.activeSelf(), filled) << "slot " << i;
    EXPECT_EQ(slot.GetComponent<Image>()->sprite,
              filled ? Creater().levels[0].refImages[i] : nullptr)
        << "slot " << i;
  }
}

// The set-up announces the level it built and the HUD draws what it is told:
// the set-up writes nothing of the HUD itself.
TEST(LevelSetUp, AnnouncesTheBuiltLevelOnceAndTheHudDrawsWhatItIsTold) {
  GameWorld world;
  world.levels[0] = MakeLevel({.correctStencilCount = 3, .refImages = 1}, world.stencilTemplate);
  world.LoadGame();
  // Pointers are kept so that the check below can tell the creater's own level from an equal copy
  // of it.
  std::vector<const Level*> built;
  Events().OnLevelBuilt.Add([&](const Level& level) { built.push_back(&level); });
  world.driver.RunFrame();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0], &Creater().levels[0]);
  EXPECT_EQ(Canvas().StageText(), "1/3");

  // This level is never built, so "1/5" and its pictures can reach the HUD by way of the event
  // alone.
  const Level told = MakeLevel({.correctStencilCount = 5, .refImages = 2}, world.stencilTemplate);
  Events().LevelBuilt(told);
  EXPECT_EQ(Canvas().StageText(), "1/5");
  EXPECT_EQ(Canvas().sliderStageText->text, "1/5");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Canvas().refImages[i]->GetComponent<Image>()->sprite, told.refImages[i])
        << "slot " << i;
}

TEST(LevelSetUp, MorePicturesThanSlotsFillsEverySlotAndNoMore) {
  GameWorld world;
  world.levels[0] = MakeLevel({.refImages = 6}, world.stencilTemplate);
  world.StartGame();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Canvas().refImages[i]->activeSelf());
  EXPECT_TRUE(world.LoggedContaining("only 4 slots"));
}

TEST(LevelSetUp, FemaleLevelDressesTheCharacterFromTheStoredSet) {
  GameWorld world;
  world.store().SetInt("level", 1);
  // Any value but 0 keeps this from being the first level, which would reset the tutorial flags
  // and start the swimsuit tutorial.
  world.store().SetInt("currentLevel", 1);
  world.store().SetInt("MaterialIndex", 2);
  world.StartGame();

  const CharacterController& character = *Creater().characterController;
  EXPECT_EQ(Creater().character->transform().parent(), Creater().characterParent.get());
  const ObjectMaterials& set = world.femaleSets[2];
  EXPECT_EQ(character.swimSuitMeshRenderer->materials.at(0), set.swimSuitMat);
  EXPECT_EQ(character.finishSwimSuitRender->materials.at(0), set.swimSuitMat);
  EXPECT_EQ(character.hairRender->materials.at(0), set.hairMat);
  EXPECT_EQ(character.hairRender->mesh, set.hairStyleMesh);
  EXPECT_EQ(Creater().beachLounger->materials.at(0), set.beachLoungerMat);
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
}

// Every load of content index 2, 5, 8, ... moves the stored set on, until the
// last set, which then stays.
TEST(LevelSetUp, MaterialSetAdvancesAfterEveryThirdContentIndex) {
  struct Case {
    int level, sets, stored;
    int applied, storedAfter;
  };
  // The set is applied before the index moves: content index 2 with 0 stored wears set 0 and
  // leaves 1 behind. Content index 5 with two sets already wears the last one, 1, and stays there.
  for (const Case& c :
       {Case{2, 3, 0, 0, 1}, Case{1, 3, 0, 0, 0}, Case{5, 2, 1, 1, 1}, Case{8, 3, 1, 1, 2}}) {
    GameWorld world;
    world.femaleSets.resize(c.sets);
    world.store().SetInt("level", c.level);
    world.store().SetInt("currentLevel", 1);
    world.store().SetInt("MaterialIndex", c.stored);
    world.StartGame();

    EXPECT_EQ(Creater().beachLounger->materials.at(0), world.femaleSets[c.applied].beachLoungerMat)
        << "level " << c.level;
    EXPECT_EQ(world.store().GetInt("MaterialIndex"), c.storedAfter) << "level " << c.level;
  }
}

TEST(LevelSetUp, RestartOfContentIndexTwoAlreadyUsesTheNextSet) {
  GameWorld world;
  world.store().SetInt("level", 2);
  world.store().SetInt("currentLevel", 1);
  world.StartGame();
  EXPECT_EQ(Creater().beachLounger->materials.at(0), world.femaleSets[0].beachLoungerMat);

  // The first start wore set 0 and stored 1. The restart loads content index 2 again, so it wears
  // set 1 and moves the index on to 2.
  Canvas().RestartLevel();
  world.driver.Run(2);
  EXPECT_EQ(Creater().beachLounger->materials.at(0), world.femaleSets[1].beachLoungerMat);
  EXPECT_EQ(world.store().GetInt("MaterialIndex"), 2);
}

TEST(LevelSetUp, StoredMaterialIndexOutsideTheListUsesTheNearestSet) {
  for (const bool isMale : {false, true}) {
    GameWorld world;
    world.levels[0] = MakeLevel({.isMale = isMale}, world.stencilTemplate);
    // Male and female levels count through their sets under separate keys.
    const char* key = isMale ? "MaterialIndexMale" : "MaterialIndex";
    world.store().SetInt("currentLevel", 1);
    world.store().SetInt(key, 7);
    world.StartGame();

    const auto& sets = isMale ? world.maleSets : world.femaleSets;
    EXPECT_EQ(Creater().beachLounger->materials.at(0), sets[2].beachLoungerMat) << key;
    // The corrected index is written back, so the store no longer holds the 7.
    EXPECT_EQ(world.store().GetInt(key), 2) << key;
    EXPECT_TRUE(world.LoggedContaining(std::string("stored ") + key + " 7 is outside")) << key;
  }
}

TEST(LevelSetUp, FirstLevelResetsTheTutorialFlagsAndLaterLevelsLeaveThem) {
  for (const int currentLevel : {0, 1}) {
    GameWorld world;
    world.store().SetInt("currentLevel", currentLevel);
    // Every flag starts as already shown, so a reset is visible as a 0.
    for (const char* flag : {"SwipeSwimSuit", "DragStencil", "DragSunCream", "SwipeStencil"})
      world.store().SetInt(flag, 1);
    std::vector<TutorialTypes> started;
    world.LoadGame();
    Events().OnStartTutorial.Add([&](TutorialTypes type) { started.push_back(type); });
    world.driver.RunFrame();

    // The swimsuit tutorial that the first level starts marks its own flag shown again.
    EXPECT_EQ(world.store().GetInt("SwipeSwimSuit"), 1);
    for (const char* flag : {"DragStencil", "DragSunCream", "SwipeStencil"})
      EXPECT_EQ(world.store().GetInt(flag), currentLevel == 0 ? 0 : 1) << flag;
    // The whole list is compared: the first level starts exactly one tutorial and a later one
    // starts none.
    EXPECT_EQ(started, currentLevel == 0 ? std::vector<TutorialTypes>{TutorialTypes::SwipeSwimSuit}
                                         : std::vector<TutorialTypes>{});
  }
}

TEST(LevelSetUp, MaleLevelStartsTheCharacterAtOnceAndKeepsTheSwimsuitMaterials) {
  GameWorld world;
  world.levels[0] = MakeLevel({.isMale = true}, world.stencilTemplate);
  // Swim trunks of their own, which no male set may touch.
  GameObject& male = *world.characterTemplates[1];
  auto* maleController = male.GetComponent<CharacterController>();
  const auto trunks = std::make_shared<Material>();
  // The renderers go onto the template before the level loads, because the character in the level
  // is made from it. Both slots share one material, which makes any replacement easy to tell.
  for (auto* slot :
       {&maleController->swimSuitMeshRenderer, &maleController->finishSwimSuitRender}) {
    auto* renderer = world.runtime.CreateTemplateObject("Trunks", &male.transform())
                         .AddComponent<SkinnedMeshRenderer>();
    renderer->SetSharedMaterial(trunks);
    *slot = renderer;
  }
  world.store().SetInt("currentLevel", 1);
  world.LoadGame();
  world.driver.RunFrame();

  CharacterController& character = *Creater().characterController;
  EXPECT_EQ(Creater().character->name(), "Male");
  // A male level opens on the stencil puzzle, whereas the female one above opens on TakingOfShirt.
  EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  EXPECT_TRUE(WasStarted(character.startGameMale));
  EXPECT_EQ(character.hairRender->materials.at(0), world.maleSets[0].hairMat);
  EXPECT_EQ(Creater().beachLounger->materials.at(0), world.maleSets[0].beachLoungerMat);
  EXPECT_EQ(character.swimSuitMeshRenderer->materials.at(0), trunks);
  EXPECT_EQ(character.finishSwimSuitRender->materials.at(0), trunks);
}

TEST(LevelSetUp, CharacterTypeWithoutATemplateBuildsTheRestOfTheLevel) {
  GameWorld world;
  // The cast gives a type beyond the templates, which must cost the level its character and
  // nothing else.
  world.levels[0].characterType = static_cast<CharacterType>(5);
  world.StartGame();
  EXPECT_FALSE(Creater().character);
  EXPECT_TRUE(world.LoggedContaining("no character template for character type 5"));
  EXPECT_EQ(Creater().stencilContainer->childCount(), 3);
  EXPECT_EQ(Canvas().StageText(), "1/2");
}

TEST(StripPositions, MatchTheCentredRowForAnySpacing) {
  for (int n = 0; n <= 7; ++n) {
    for (const float d : {0.0f, 0.25f, 1.0f, -0.5f}) {
      const std::vector<float> xs = StripPositions(n, d);
      ASSERT_EQ(xs.size(), static_cast<size_t>(n));
      std::vector<float> expected;
      // Dividing by 2.0f keeps the half step of even rows: for n = 4 the centre is 1.5, where
      // integer division would give 1.
      for (int a = 0; a < n; ++a) expected.push_back((a - (n - 1) / 2.0f) * d);
      // A negative spacing lays the row from right to left; three at -0.5 come out as 0.5, 0,
      // -0.5. StripPositions must return them ascending, hence the sort.
      std::sort(expected.begin(), expected.end());
      for (int a = 0; a < n; ++a) EXPECT_NEAR(xs[a], expected[a], 1e-5f) << n << " at " << d;
    }
  }
}

}  // namespace
}  // namespace suntan::game::testing
