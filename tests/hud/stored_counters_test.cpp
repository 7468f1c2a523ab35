#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace suntan::game::testing
