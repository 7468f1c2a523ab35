/*
 * Checks how progress is restored from the preference store and written back as levels start,
 * restart and advance. Two counters are kept apart: level picks the content and wraps at the end
 * of the list, while currentLevel counts completed levels and numbers the start events from 1.
 * Tests fill the store before the first frame, since that is when the counters are read, and run
 * frames after a level change so the new scene can start.
 */
#include <gtest/gtest.h>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

TEST(SavedProgress, FirstRunStartsAtTheFirstLevelAndCreatesItsKeys) {
  GameWorld world;
  world.StartGame();

  EXPECT_EQ(Canvas().level, 0);
  EXPECT_EQ(Canvas().currentLevel, 0);
  EXPECT_EQ(world.events, std::vector<std::string>{"Start 1"});
  PreferenceStore& store = world.store();
  for (const char* key :
       {"MaterialIndex", "MaterialIndexMale", "DragStencil", "DragSunCream", "SwipeStencil"}) {
    EXPECT_TRUE(store.HasKey(key)) << key;
    // The default of -1 would show through if the key were missing, so this 0 has really been
    // stored.
    EXPECT_EQ(store.GetInt(key, -1), 0) << key;
  }
  EXPECT_EQ(store.GetInt("SwipeSwimSuit", -1), 1) << "written 0, then 1 by the tutorial it starts";
  EXPECT_FALSE(store.HasKey("level")) << "no assignment of Level on a first run";
  EXPECT_FALSE(store.HasKey("currentLevel"));
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
}

TEST(SavedProgress, StoredCountersAreRestoredAndTheLabelKeepsItsText) {
  GameWorld world;
  world.store().SetInt("level", 4);
  world.store().SetInt("currentLevel", 7);
  world.LoadGame();
  // Written after the load but before the first frame, so a start that filled in the label would
  // overwrite it.
  Canvas().levelInfo->text = "authored";
  world.driver.RunFrame();

  EXPECT_EQ(Canvas().level, 4);
  EXPECT_EQ(Canvas().currentLevel, 7);
  EXPECT_EQ(Canvas().levelInfo->text, "authored");
  EXPECT_EQ(world.events, std::vector<std::string>{"Start 8"});
}

TEST(SavedProgress, NextLevelCountsUpThenWrapsToTheLoopStart) {
  struct Case {
    int maxLevel, loopStartLevel, level, expected;
  };
  // With a maximum of 14, level 13 still counts up to 14, and 14 goes to the loop start 3. Where
  // the loop starts at the maximum, that last level repeats forever.
  for (const Case& c : {Case{14, 3, 0, 1}, Case{14, 3, 13, 14}, Case{14, 3, 14, 3},
                        Case{14, 14, 14, 14}, Case{10, 10, 10, 10}}) {
    GameWorld world;
    world.maxLevel = c.maxLevel;
    world.loopStartLevel = c.loopStartLevel;
    world.store().SetInt("level", c.level);
    world.store().SetInt("currentLevel", 20);
    world.StartGame();

    Canvas().NextLevel();
    world.driver.RunFrame();

    EXPECT_EQ(Canvas().level, c.expected)
        << "max " << c.maxLevel << " loop " << c.loopStartLevel << " from " << c.level;
    EXPECT_EQ(world.store().GetInt("level"), c.expected);
    EXPECT_EQ(Canvas().currentLevel, 21) << "the completed count never wraps";
  }
}

TEST(SavedProgress, RestartSendsTheSameStartEventAgain) {
  GameWorld world;
  world.store().SetInt("currentLevel", 2);
  world.StartGame();
  Canvas().RestartLevel();
  world.driver.RunFrame();
  EXPECT_EQ(world.events, (std::vector<std::string>{"Start 3", "Start 3"}));
}

TEST(SavedProgress, FixedLevelPlaysThatLevelWithAFreshStoreEveryLoad) {
  GameWorld world;
  world.isFixedLevel = true;
  // Counted from 1, so 3 plays content index 2.
  world.fixedLevel = 3;
  world.store().SetInt("level", 9);
  world.store().SetInt("currentLevel", 5);
  world.store().SetFloat("Currency", 40);
  world.store().SetInt("DragStencil", 1);
  world.StartGame();

  // Each NextLevel would move on to index 3, but the load that follows clears the store and sets
  // index 2 again. The first start and the two rounds make three equal events.
  for (int load = 0; load < 2; ++load) {
    EXPECT_EQ(Canvas().level, 2);
    EXPECT_EQ(Canvas().currentLevel, 0);
    EXPECT_EQ(world.store().GetInt("level"), 2);
    EXPECT_FALSE(world.store().HasKey("currentLevel"));
    EXPECT_FALSE(world.store().HasKey("Currency"));
    EXPECT_EQ(world.store().GetInt("DragStencil", -1), 0) << "first-level tutorials again";
    Canvas().NextLevel();
    world.driver.RunFrame();
    world.driver.RunFrame();
  }
  EXPECT_EQ(world.events, (std::vector<std::string>{"Start 1", "Start 1", "Start 1"}));
}

TEST(SavedProgress, CurrencyWritesZeroUntilTheStoreHasTheKey) {
  GameWorld world;
  world.StartGame();
  ASSERT_FALSE(world.store().HasKey("Currency"));

  // The first call only creates the key, with 0, although the getter already returns 25. The label
  // follows the stored value, so it takes the second call to show 25.
  Canvas().set_Currency(25);
  EXPECT_EQ(Canvas().Currency(), 25);
  EXPECT_EQ(world.store().GetFloat("Currency", -1), 0);
  EXPECT_EQ(Canvas().currencyText->text, "0");

  Canvas().set_Currency(25);
  EXPECT_EQ(world.store().GetFloat("Currency", -1), 25);
  EXPECT_EQ(Canvas().currencyText->text, "25");
}

// A save made with a longer level list than the content now has.
TEST(SavedProgress, StoredLevelOutsideTheListFallsBackToTheLoop) {
  struct Case {
    int stored, loopStartLevel, expected;
  };
  // With 15 levels the valid indexes are 0 to 14, so 15 is just outside. Its loop start of 99 is
  // outside too, which leaves 0 as the last resort.
  for (const Case& c : {Case{40, 3, 3}, Case{-2, 3, 3}, Case{15, 99, 0}}) {
    GameWorld world;
    world.loopStartLevel = c.loopStartLevel;
    world.store().SetInt("level", c.stored);
    world.StartGame();

    EXPECT_EQ(Canvas().level, c.expected) << "stored " << c.stored;
    EXPECT_EQ(world.store().GetInt("level"), c.expected);
    EXPECT_TRUE(world.LoggedContaining("outside the 15 levels"));
    ASSERT_TRUE(Creater().character) << "the level is still built";
  }
}

}  // namespace
}  // namespace suntan::game::testing
