#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();

// A damaged or edited save may hold any 32-bit number under "currentLevel";
// the count of completed levels is never negative and its shown number, one
// more, must still be a number.
TEST(StoredCounters, ACurrentLevelOutsideItsRangeStartsFromZero) {
  struct Case {
    int stored;
    int restored;
    const char* event;
  };
  for (const Case& c : {Case{kMax, 0, "Start 1"}, Case{-1, 0, "Start 1"},
                        Case{std::numeric_limits<int>::min(), 0, "Start 1"},
                        Case{kMax - 1, kMax - 1, "Start 2147483647"}}) {
    SCOPED_TRACE(c.stored);
    GameWorld world;
    world.store().SetInt("currentLevel", c.stored);
    world.StartGame();
    EXPECT_EQ(Canvas().currentLevel, c.restored);
    EXPECT_EQ(world.events, std::vector<std::string>{c.event});
  }
}

TEST(StoredCounters, TheLastCountableLevelStaysThereOnNext) {
  GameWorld world;
  world.store().SetInt("currentLevel", kMax - 1);
  world.StartGame();
  Canvas().NextLevel();
  world.driver.RunFrame();
  EXPECT_EQ(Canvas().currentLevel, kMax - 1);
  EXPECT_EQ(world.store().GetInt("currentLevel"), kMax - 1);
  EXPECT_EQ(world.events, (std::vector<std::string>{"Start 2147483647", "Start 2147483647"}));
}

// A won level is passed the moment it is won: the store holds the next level
// and the stars at once, while the scene keeps showing the level it played.
// A level's stars join the total once, at their best; a save from before
// the best was kept (no "BestStarsLevel") keeps its total and adds the win.
TEST(StoredCounters, AWinStoresTheNextLevelAndCountsTheLevelsStarsOnceAtTheirBest) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> saved;
    float percent;
    int stars;  // the stored total after the win
    int best;
  };
  const std::vector<Case> cases = {
      {"a fresh save", {}, 100, 3, 3},
      {"a save from before the best", {{"Stars", 7}}, 50, 9, 2},
      {"the best of an earlier level",
       {{"Stars", 7}, {"BestStarsLevel", 3}, {"BestStars", 3}},
       30,
       8,
       1},
      {"this level won before with fewer",
       {{"Stars", 8}, {"BestStarsLevel", 4}, {"BestStars", 1}},
       100,
       10,
       3},
      {"this level won before with more",
       {{"Stars", 8}, {"BestStarsLevel", 4}, {"BestStars", 3}},
       50,
       8,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    const bool fresh = c.saved.empty();
    world.store().SetInt("level", fresh ? 0 : 4);
    world.store().SetInt("currentLevel", fresh ? 0 : 4);
    for (const auto& [key, value] : c.saved) world.store().SetInt(key, value);
    world.StartGame();
    Canvas().set_AccuracyRate(c.percent);
    Events().FinishLevel(true);
    Events().FinishLevel(true);  // raised twice, counted once
    EXPECT_EQ(world.store().GetInt("level"), fresh ? 1 : 5);
    EXPECT_EQ(world.store().GetInt("currentLevel"), fresh ? 1 : 5);
    EXPECT_EQ(world.store().GetInt("Stars"), c.stars);
    EXPECT_EQ(world.store().GetInt("BestStars"), c.best);
    EXPECT_EQ(world.store().GetInt("BestStarsLevel"), fresh ? 0 : 4);
    EXPECT_EQ(Canvas().currentLevel, fresh ? 0 : 4) << "the win page shows the level it won";
    world.driver.Run(400);  // the bar fills and the stars pop: nothing more is counted
    EXPECT_EQ(world.store().GetInt("Stars"), c.stars);
    Canvas().ClickNextButton();
    world.driver.RunFrame();
    EXPECT_EQ(Canvas().currentLevel, fresh ? 1 : 5) << "Next goes to the level stored, not past it";
    EXPECT_EQ(world.store().GetInt("level"), fresh ? 1 : 5);
  }
}

}  // namespace
}  // namespace suntan::game::testing
