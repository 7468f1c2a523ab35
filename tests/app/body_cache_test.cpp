// The body's surface map and triangle tree depend on its mesh alone: the
// first level of a body makes them, later levels of the same body reuse them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/app.h"
#include "app/autoplay.h"
#include "platform/core/log.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/paint/surface_map.h"
#include "platform/physics/triangle_tree.h"

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;

TEST(BodyCaches, ASecondLevelOfTheSameBodyBuildsNoSurfaceMapAndNoTree) {
  Log::SetEchoToStderr(false);
  // The process id keeps test processes that run at once out of each other's saves.
  const fs::path save =
      fs::temp_directory_path() / ("suntan-body-cache-" + std::to_string(getpid()));
  fs::remove_all(save);
  std::ostringstream out, err;
  AppHooks hooks;
  hooks.out = &out;
  hooks.err = &err;
  int status = 0;
  const std::unique_ptr<Session> session =
      SetUpSession({"--headless", "--autoplay", "--levels", "2", "--content",
                    SUNTAN_SOURCE_DIR "/content", "--save-dir", save.string()},
                   hooks, status);
  ASSERT_NE(session, nullptr) << err.str();
  HeadlessDriver driver(session->runtime(), session->fixedStep());
  ASSERT_EQ(StartDriver(*session, driver), Driver::StartResult::Started);
  const Autoplayer* autoplay = session->autoplayer();
  ASSERT_NE(autoplay, nullptr);

  // The counts are read from the classes, not from this session, so the test needs baselines,
  // taken after the start and before the first frame.
  const uint64_t mapsBefore = SurfaceMap::BuildCount();
  const uint64_t treesBefore = TriangleTree::BuildCount();
  uint64_t mapsAfterFirst = 0;
  uint64_t treesAfterFirst = 0;
  while (driver.RunFrame() && session->AfterFrame()) {
    // The size stays 1 until the second report, so the zero check keeps the first snapshot;
    // without it, builds made during the second level would slip into the number compared at the
    // end.
    if (autoplay->reports().size() == 1 && mapsAfterFirst == 0) {
      mapsAfterFirst = SurfaceMap::BuildCount();
      treesAfterFirst = TriangleTree::BuildCount();
    }
  }
  // Comes before the assertion below, which leaves the test when it fails and would leave the
  // folder behind.
  fs::remove_all(save);
  ASSERT_EQ(autoplay->reports().size(), 2u) << out.str() << err.str();
  EXPECT_TRUE(autoplay->reports()[0].won && autoplay->reports()[1].won);
  EXPECT_GT(mapsAfterFirst, mapsBefore) << "the first level paints its body";
  EXPECT_GT(treesAfterFirst, treesBefore) << "the first level casts rays at its body";
  // If the first level took a count from 0 to 1, a rebuild in the second would make it 2 and fail
  // here.
  EXPECT_EQ(SurfaceMap::BuildCount(), mapsAfterFirst);
  EXPECT_EQ(TriangleTree::BuildCount(), treesAfterFirst);
}

}  // namespace
}  // namespace suntan::testing
