// The browser's first download leaves out the second character's meshes and
// picture, which come after the first frame: the game scene builds with
// empty ones in their place, and once they are in, a level of that character
// plays as it always does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/app.h"
#include "app/autoplay.h"
#include "platform/content/asset_store.h"
#include "platform/core/log.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/render/mesh.h"

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;

TEST(LateContent, TheSecondCharacterPlaysOnceItsFilesHaveComeLate) {
  Log::SetEchoToStderr(false);
  // The process id keeps test processes running side by side out of each other's folders. Ids are
  // reused, so anything left under the same name is removed before the copy.
  const fs::path scratch =
      fs::temp_directory_path() / ("suntan-late-content-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  const fs::path content = scratch / "content", held = scratch / "held", save = scratch / "save";
  fs::create_directories(scratch);
  // The test works on a copy because it moves files out of the content folder, which must not
  // happen to the source tree.
  fs::copy(SUNTAN_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  const std::vector<std::string> late = {"meshes/body_male.glb", "meshes/face_male.glb",
                                         "meshes/trunks.glb", "textures/skin_male.png"};
  for (const std::string& file : late) {
    // A rename does not create folders, so the target's parent must exist first. The files are
    // moved, not deleted, so that the same ones can come back later.
    fs::create_directories((held / file).parent_path());
    fs::rename(content / file, held / file);
  }
  fs::create_directories(save);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the session reads the save.
  std::ofstream(save / "prefs.json") << R"({"level": {"int": 4}, "currentLevel": {"int": 4}})";

  std::ostringstream out, err;
  AppHooks hooks;
  hooks.out = &out;
  hooks.err = &err;
  // The store has to be told which files will be late before any scene asks for them, which is why
  // this runs in the hook and not after the set-up.
  hooks.beforeScenes = [&](Session& session) {
    session.runtime().service<AssetStore>()->ExpectLate(late);
  };
  int status = 0;
  const std::unique_ptr<Session> session =
      SetUpSession({"--headless", "--autoplay", "--levels", "1", "--content", content.string(),
                    "--save-dir", save.string()},
                   hooks, status);
  ASSERT_NE(session, nullptr) << err.str();
  AssetStore& assets = *session->runtime().service<AssetStore>();
  // This pointer is kept across the arrival. The triangle count below is read through it without
  // loading again, so the mesh must be filled in place for those who already hold it.
  const std::shared_ptr<Mesh> body = assets.Load<Mesh>("meshes/body_male.glb");
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->indices.empty());

  for (const std::string& file : late) fs::rename(held / file, content / file);
  EXPECT_TRUE(assets.ArriveLate().empty());
  EXPECT_EQ(assets.waiting_late(), 0u);
  EXPECT_GT(body->triangle_count(), 10000u);

  HeadlessDriver driver(session->runtime(), session->fixedStep());
  ASSERT_EQ(StartDriver(*session, driver), Driver::StartResult::Started);
  RunFrames(*session, driver);
  const Autoplayer* autoplay = session->autoplayer();
  // The folder goes before the last checks because a failing ASSERT leaves the test at once. The
  // reports are already in memory.
  fs::remove_all(scratch);
  ASSERT_EQ(autoplay->reports().size(), 1u) << out.str() << err.str();
  EXPECT_TRUE(autoplay->reports()[0].won) << out.str();
  EXPECT_EQ(autoplay->reports()[0].content, 4) << out.str();
}

}  // namespace
}  // namespace suntan::testing
