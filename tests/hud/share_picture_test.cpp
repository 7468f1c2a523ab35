// The win page's Share on the first level, played to the win by the
// pointer script in-process: the picture it makes shows the pattern on the
// body and the level's number, and the desktop's share leaves it, whole, in
// the save folder and says so on the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/app.h"
#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "hud/share_picture.h"
#include "platform/core/game_object.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/render/mesh_renderer.h"
#include "stencils/interaction_controller.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

namespace fs = std::filesystem;

float Difference(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct WonFirstLevel : ::testing::Test {
  void SetUp() override {
    folder = fs::temp_directory_path() / ("suntan-share-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    hooks.out = &out;
    hooks.err = &err;
    int status = -1;
    session = SetUpSession(
        {"--headless", "--content", SUNTAN_SOURCE_DIR "/content", "--input",
         SUNTAN_TEST_DATA "/levels/female_level0.json", "--save-dir", (folder / "save").string()},
        hooks, status);
    ASSERT_NE(session, nullptr) << err.str();
    driver = std::make_unique<HeadlessDriver>(session->runtime(), session->fixedStep());
    ASSERT_EQ(StartDriver(*session, *driver), Driver::StartResult::Started);
    // Frame 1: the level is built and nothing is painted yet.
    Step(1);
    MeshRenderer* skin = BodyRenderer();
    ASSERT_TRUE(skin && skin->sharedMaterial() && skin->sharedMaterial()->mainTexture);
    untanned = std::shared_ptr<Texture>(skin->sharedMaterial()->mainTexture->ReadableCopy());
    // The script's win page, its bar done, 20 frames before the script's
    // last press (Next).
    int next = 0;
    for (const auto& event :
         nlohmann::json::parse(std::ifstream(SUNTAN_TEST_DATA "/levels/female_level0.json")))
      if (event["pointer"] == "down") next = event["frame"].get<int>();
    Step(next - 21);
    ASSERT_TRUE(CanvasController::instance && CanvasController::instance->winPanel &&
                CanvasController::instance->winPanel->activeInHierarchy());
  }
  void TearDown() override {
    driver.reset();
    session.reset();
    fs::remove_all(folder);
  }

  void Step(const int until) {
    while (session->runtime().frame() < until) {
      ASSERT_TRUE(driver->RunFrame());
      ASSERT_TRUE(session->AfterFrame());
    }
  }

  static MeshRenderer* BodyRenderer() {
    const LevelCreater* creater = LevelCreater::instance.get();
    if (!creater || !creater->character) return nullptr;
    const UVHandler* body = creater->character->GetComponentInChildren<UVHandler>();
    return body ? body->gameObject().GetComponent<MeshRenderer>() : nullptr;
  }

  fs::path folder;
  std::ostringstream out, err;
  AppHooks hooks;
  std::unique_ptr<Session> session;
  std::unique_ptr<HeadlessDriver> driver;
  std::shared_ptr<Texture> untanned;
};

TEST_F(WonFirstLevel, ThePictureShowsThePatternOnTheBodyAndTheLevel) {
  const SharePicture tanned = MakeSharePicture(1, 1.0f, 3);
  ASSERT_TRUE(tanned.madeBody);
  EXPECT_EQ(tanned.picture.width(), 1080);
  EXPECT_EQ(tanned.picture.height(), 1350);
  // The same body with the skin it started the level with.
  Material& skin = *BodyRenderer()->sharedMaterial();
  const std::shared_ptr<Texture> painted = skin.mainTexture;
  skin.mainTexture = untanned;
  const SharePicture plain = MakeSharePicture(1, 1.0f, 3);
  skin.mainTexture = painted;

  // The cream through the stencil's opening kept the skin there untanned;
  // the sun tanned the skin around it. So at the stencil the two pictures
  // agree and around it they differ: the pattern.
  const Vec3 target = InteractionController::instance->targetStencilPoint->position();
  const auto pixel = [&](const Vec3& world) { return tanned.ToPixel(world); };
  const Vec2 centre = pixel(target);
  const float perMetre = glm::length(pixel(target + Vec3(0.1f, 0, 0)) - centre) * 10;
  ASSERT_GT(perMetre, 300) << "the body is drawn too small";
  int under = 0, kept = 0, around = 0, tannedAround = 0;
  const int reach = static_cast<int>(0.16f * perMetre);
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = static_cast<int>(centre.x) + dx, y = static_cast<int>(centre.y) + dy;
      const float distance = std::hypot(static_cast<float>(dx), static_cast<float>(dy)) / perMetre;
      const float d = Difference(tanned.picture.At(x, y), plain.picture.At(x, y));
      if (distance < 0.02f) {
        ++under;
        if (d < 0.06f) ++kept;
      } else if (distance > 0.11f) {
        ++around;
        if (d > 0.15f) ++tannedAround;
      }
    }
  }
  EXPECT_GT(kept, under * 9 / 10) << kept << " of " << under << " pixels at the stencil kept";
  EXPECT_GT(tannedAround, around / 2) << tannedAround << " of " << around << " around it tanned";

  // The level's number, drawn: the glyphs' white shows in its box.
  const auto level = std::find_if(tanned.texts.begin(), tanned.texts.end(),
                                  [](const SharePicture::Text& t) { return t.text == "Level 1"; });
  ASSERT_NE(level, tanned.texts.end());
  int white = 0, all = 0;
  for (int y = static_cast<int>(level->box.y); y < level->box.y + level->box.height; ++y)
    for (int x = static_cast<int>(level->box.x); x < level->box.x + level->box.width; ++x, ++all)
      if (Difference(tanned.picture.At(x, y), Color::White()) < 0.1f) ++white;
  EXPECT_GT(white, all / 10) << white << " of " << all;
  EXPECT_TRUE(std::any_of(tanned.texts.begin(), tanned.texts.end(),
                          [](const SharePicture::Text& t) { return t.text == "Suntan"; }));
}

TEST_F(WonFirstLevel, SharingOnTheDesktopSavesThePngAndSaysWhere) {
  CanvasController& canvas = *CanvasController::instance;
  canvas.Share();
  const fs::path file = folder / "save" / "suntan-level-1.png";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_GT(fs::file_size(file), 10000u);
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  ASSERT_TRUE(canvas.shareInfoText);
  EXPECT_TRUE(canvas.shareInfoText->gameObject().activeInHierarchy());
  EXPECT_EQ(canvas.shareInfoText->text, "Saved to " + file.string());
}

}  // namespace
}  // namespace suntan::game
