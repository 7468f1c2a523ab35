// The tan a level reveals is the pattern the player made. Played from the
// level scripts in this process, so that the test can look at the body's
// texture: a stencil creamed until the bar filled shows its whole opening,
// clean, on the body and in the win page's "You made"; one sent on part-way
// shows just what the cream covered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "character/character_controller.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/paint/opening_spray.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "stencils/interaction_controller.h"
#include "suncream/cream_world.h"
#include "suncream/drag_handler.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

namespace fs = std::filesystem;

constexpr int kFrameLimit = 2600;
constexpr int kWinPageAfter = 90;  // frames from Finish: the win page is up

struct LevelRun {
  LevelRun(const std::string& script, const std::optional<int> level)
      : save(fs::temp_directory_path() /
             ("suntan-reveal-" + std::to_string(getpid()) + "-" + script)) {
    Log::SetEchoToStderr(false);
    fs::remove_all(save);
    fs::create_directories(save);
    if (level)
      std::ofstream(save / "prefs.json") << R"({"level": {"int": )" << *level
                                         << R"(}, "currentLevel": {"int": )" << *level << "}}";
    AppHooks hooks;
    hooks.out = &out;
    hooks.err = &err;
    int status = 0;
    session = SetUpSession(
        {"--headless", "--content", SUNTAN_SOURCE_DIR "/content", "--input",
         std::string(SUNTAN_TEST_DATA) + "/levels/" + script, "--save-dir", save.string()},
        hooks, status);
    if (!session) return;
    driver = std::make_unique<HeadlessDriver>(session->runtime(), session->fixedStep());
    StartDriver(*session, *driver);
  }
  ~LevelRun() {
    session.reset();
    fs::remove_all(save);
  }

  int frame() const { return static_cast<int>(session->runtime().frame()); }
  UVHandler* body() const {
    const LevelCreater* creater = LevelCreater::instance.get();
    const auto* character = creater && creater->character
                                ? creater->character->GetComponent<CharacterController>()
                                : nullptr;
    return character ? character->uVHandler.get() : nullptr;
  }
  static float slider() {
    const CanvasController* canvas = CanvasController::instance.get();
    return canvas ? canvas->sliderValue : 0.0f;
  }
  static bool finished() {
    const LevelController* flow = LevelController::instance.get();
    return flow && flow->currentGameState == GameStates::Finish;
  }
  static GameObject* laidStencil() {
    const InteractionController* interaction = InteractionController::instance.get();
    return interaction ? interaction->LaidStencil() : nullptr;
  }
  // The texels under a laid stencil's opening, as the stencil bake finds
  // them: sprayed through it straight, on the body as it was before.
  std::vector<uint32_t> OpeningOf(const GameObject& stencil) const {
    const PaintMask* mask = stencil.GetComponentInChildren<PaintMask>(true);
    EXPECT_NE(mask, nullptr);
    if (!mask) return {};
    PaintableTexture& paint = *body()->paintableTexture;
    Texture& live = *paint.texture();
    const std::unique_ptr<Texture> before = live.ReadableCopy();
    paint.Clear();
    SprayWholeOpening(paint, *mask, Brush{0.02f, Color::White(), 0});
    std::vector<uint32_t> opening;
    const uint32_t texels = static_cast<uint32_t>(live.width()) * live.height();
    for (uint32_t texel = 0; texel < texels; ++texel) {
      const size_t at = static_cast<size_t>(texel) * 4;
      if (std::memcmp(live.data() + at, paint.unpainted().data() + at, 4) != 0)
        opening.push_back(texel);
    }
    before->CopyInto(live);
    return opening;
  }

  // Runs frames until `done` says so (or the limit); false at the limit.
  template <class Done>
  bool RunUntil(Done&& done) {
    while (frame() < kFrameLimit) {
      if (!driver->RunFrame() || !session->AfterFrame()) return false;
      if (done()) return true;
    }
    return false;
  }

  fs::path save;
  std::ostringstream out, err;
  std::unique_ptr<Session> session;
  std::unique_ptr<HeadlessDriver> driver;
};

// The body's texture as the reveal left it, against the level's openings.
struct Revealed {
  int opening = 0;
  int creamInside = 0;
  int creamOutside = 0;
  std::vector<uint32_t> cream;  // every cream texel, ascending
};

Revealed LookAtTheTan(UVHandler& body, const std::vector<uint32_t>& opening) {
  const MeshRenderer* renderer = body.gameObject().GetComponent<MeshRenderer>();
  const std::shared_ptr<Texture> shown = renderer->sharedMaterial()->mainTexture;
  const Texture creamTexel(1, 1, body.initialColor);
  Revealed seen;
  seen.opening = static_cast<int>(opening.size());
  const uint32_t texels = static_cast<uint32_t>(shown->width()) * shown->height();
  for (uint32_t texel = 0; texel < texels; ++texel) {
    if (std::memcmp(shown->data() + static_cast<size_t>(texel) * 4, creamTexel.data(), 4) != 0)
      continue;
    seen.cream.push_back(texel);
    const bool inside = std::binary_search(opening.begin(), opening.end(), texel);
    (inside ? seen.creamInside : seen.creamOutside) += 1;
  }
  return seen;
}

std::vector<uint32_t> WhiteTexels(const Texture& texture) {
  std::vector<uint32_t> white;
  const uint32_t texels = static_cast<uint32_t>(texture.width()) * texture.height();
  for (uint32_t texel = 0; texel < texels; ++texel) {
    const uint8_t* rgba = texture.data() + static_cast<size_t>(texel) * 4;
    if (rgba[0] >= 230 && rgba[1] >= 230 && rgba[2] >= 230) white.push_back(texel);
  }
  return white;
}

struct ScriptedLevel {
  const char* name;
  const char* script;
  std::optional<int> level;  // content index in the save; none: a fresh save
  int stencils;
};

void PrintTo(const ScriptedLevel& level, std::ostream* out) {
  *out << level.name;
}

class RevealedTan : public ::testing::TestWithParam<ScriptedLevel> {};

TEST_P(RevealedTan, AFullBarRevealsTheWholeOpeningAndNothingBesideIt) {
  const ScriptedLevel& level = GetParam();
  LevelRun run(level.script, level.level);
  ASSERT_NE(run.session, nullptr) << run.err.str();
  std::vector<uint32_t> opening;
  std::vector<const GameObject*> measured;
  const bool finished = run.RunUntil([&] {
    GameObject* laid = LevelRun::laidStencil();
    if (laid && LevelRun::slider() == 1 &&
        std::find(measured.begin(), measured.end(), laid) == measured.end()) {
      measured.push_back(laid);
      std::vector<uint32_t> mine = run.OpeningOf(*laid);
      std::vector<uint32_t> both;
      std::set_union(opening.begin(), opening.end(), mine.begin(), mine.end(),
                     std::back_inserter(both));
      opening = std::move(both);
    }
    return LevelRun::finished();
  });
  ASSERT_TRUE(finished) << "the level reaches Finish";
  ASSERT_EQ(static_cast<int>(measured.size()), level.stencils) << "every stencil's bar filled";
  ASSERT_FALSE(opening.empty());

  // The bake's spray slants a little at the edge of a sheet that stands off
  // the body, so its openings carry a rim of a texel or two more.
  const Revealed tan = LookAtTheTan(*run.body(), opening);
  EXPECT_GE(tan.creamInside, tan.opening * 96 / 100)
      << tan.creamInside << " of the " << tan.opening << " texels under the openings";
  // A sheet at a spot of its own lies over the body's slope, where the
  // bottle's slanted stream can reach a texel or two past the part straight
  // under its opening: at most one texel in two thousand of the opening.
  EXPECT_LE(tan.creamOutside, tan.opening / 2000) << "cream texels beside the openings";

  // The win page's "You made" is a picture of that same texture.
  const int finish = static_cast<int>(run.frame());
  run.RunUntil([&] { return run.frame() >= finish + kWinPageAfter; });
  const CanvasController* canvas = CanvasController::instance.get();
  ASSERT_TRUE(canvas && canvas->madePatternImage);
  const Image& made = *canvas->madePatternImage;
  EXPECT_TRUE(made.gameObject().activeInHierarchy());
  ASSERT_TRUE(made.sprite);
  const MeshRenderer* renderer = run.body()->gameObject().GetComponent<MeshRenderer>();
  EXPECT_EQ(made.sprite->texture, renderer->sharedMaterial()->mainTexture);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RevealedTan,
    ::testing::Values(ScriptedLevel{"TheFirstLevel", "female_level0.json", std::nullopt, 1},
                      ScriptedLevel{"AMaleLevel", "male_level.json", 4, 1},
                      ScriptedLevel{"TwoStencils", "two_stencil_level.json", 2, 2}),
    [](const ::testing::TestParamInfo<ScriptedLevel>& info) { return info.param.name; });

// The first level's script let go while the bar is part-way, and "Done".
TEST(RevealedTan, AStencilSentOnPartWayRevealsJustTheCreamItTook) {
  // Let go where the script's own rub has the bar just past half-way, where
  // "Done" is offered.
  int letGo = 0;
  {
    LevelRun probe("female_level0.json", std::nullopt);
    ASSERT_NE(probe.session, nullptr) << probe.err.str();
    ASSERT_TRUE(probe.RunUntil([] { return LevelRun::slider() >= 0.6f; }));
    letGo = static_cast<int>(probe.frame());
  }
  const int kLetGo = letGo;
  const int kDone = kLetGo + 40;
  LevelRun run("female_level0.json", std::nullopt);
  ASSERT_NE(run.session, nullptr) << run.err.str();
  std::vector<PointerEvent> script;
  for (const PointerEvent& event : run.session->script())
    if (event.frame < kLetGo) script.push_back(event);
  script.push_back({kLetGo, PointerAction::Up, script.back().position});
  run.driver->SetScript(script);

  ASSERT_TRUE(run.RunUntil([&] { return run.frame() >= kDone; }));
  GameObject* laid = LevelRun::laidStencil();
  ASSERT_NE(laid, nullptr);
  const float bar = LevelRun::slider();
  ASSERT_GT(bar, 0.2f);
  ASSERT_LT(bar, 0.9f);
  const std::vector<uint32_t> opening = run.OpeningOf(*laid);
  const std::vector<uint32_t> creamed = WhiteTexels(*run.body()->paintableTexture->texture());
  DragHandler* bottle = run.session->runtime().FindObjectOfType<DragHandler>();
  ASSERT_NE(bottle, nullptr);
  bottle->SendStencilOn();

  ASSERT_TRUE(run.RunUntil(LevelRun::finished)) << "the level reaches Finish";
  const Revealed tan = LookAtTheTan(*run.body(), opening);
  EXPECT_EQ(tan.cream, creamed) << "the tan is the cream as it lay when the stencil went";
  EXPECT_LT(tan.creamInside, tan.opening * 9 / 10);
  const CanvasController* canvas = CanvasController::instance.get();
  ASSERT_NE(canvas, nullptr);
  EXPECT_LT(canvas->accuracyRate, 90) << "a part-creamed stencil scores lower";
  EXPECT_GT(canvas->accuracyRate, 0);
}

// A sheet over a flat body, its opening the left half of the sheet: the
// settled record is the opening whole, bare texels too, without the cream
// beside it; the skin's own white texels are recorded as always.
TEST(SettledRecord, IsTheWholeOpeningAndTheSkinsOwnWhiteButNoCreamBesideIt) {
  testing::CreamWorld world({.textureSize = 64, .columns = 20, .rows = 20});
  PaintMask& mask = *world.runtime.CreateObject("Sheet").AddComponent<PaintMask>();
  mask.transform().SetPosition(Vec3(0.5f, 0.5f, -0.05f));
  mask.size = Vec2(0.5f, 0.5f);
  mask.opening =
      std::make_shared<Texture>(2, 1, std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 0});
  // The skin's texture as loaded, white at one texel.
  const_cast<Texture&>(world.paint->unpainted()).SetPixel(5, 5, Color::White());
  world.working().SetPixel(5, 5, Color::White());
  world.working().SetPixel(20, 30, testing::kCream);  // in the opening
  world.working().SetPixel(40, 30, testing::kCream);  // beside it, under the sheet
  world.uv->SettleCream(mask);
  RoutineHandle record = world.uv->StartRoutine(world.uv->CheckTextureCo());
  while (record.running()) world.driver.RunFrame();

  int opening = 0;
  for (int y = 16; y < 48; ++y)
    for (int x = 16; x < 32; ++x) opening += world.uv->whiteUVs.at(x, y);
  EXPECT_EQ(opening, 16 * 32) << "the opening's texels, x 16..31 and y 16..47";
  EXPECT_FALSE(world.uv->whiteUVs.at(40, 30)) << "cream beside the opening";
  EXPECT_FALSE(world.uv->whiteUVs.at(32, 30));
  EXPECT_FALSE(world.uv->whiteUVs.at(20, 48));
  EXPECT_TRUE(world.uv->whiteUVs.at(5, 5)) << "the skin's own white";
}

// The opening is found a slice a frame while the stencil lies still; moved
// before, during or after that search, what settles is the opening where the
// stencil lies when the bar fills, the same as found at once there.
TEST(SettledRecord, IsTheOpeningWhereTheStencilLiesWhenItIsSentOnHoweverItMoved) {
  struct Case {
    int framesAtFirstPlace;
    int framesAtLastPlace;
  };
  for (const Case& moves :
       {Case{0, 0}, Case{2, 1}, Case{3, 3}, Case{3, 30}, Case{30, 0}, Case{30, 2}, Case{30, 30}}) {
    testing::CreamWorld world({.textureSize = 64, .columns = 80, .rows = 80});
    PaintMask& mask = *world.stencil->gameObject().AddComponent<PaintMask>();
    mask.size = Vec2(0.3f, 0.3f);
    mask.transform().SetPosition(Vec3(0.3f, 0.4f, -0.05f));
    world.uv->CheckTexture();
    for (int f = 0; f < moves.framesAtFirstPlace; ++f) world.driver.RunFrame();
    mask.transform().SetPosition(Vec3(0.65f, 0.55f, -0.05f));
    for (int f = 0; f < moves.framesAtLastPlace; ++f) world.driver.RunFrame();
    const std::vector<uint32_t> expected = TexelsUnderOpening(*world.paint, mask);
    ASSERT_GT(expected.size(), 200u);
    world.uv->SettleCream(mask);
    world.uv->StopCheckTexture();
    RoutineHandle record = world.uv->StartRoutine(world.uv->CheckTextureCo());
    while (record.running()) world.driver.RunFrame();
    std::vector<uint32_t> settled;
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        if (world.uv->whiteUVs.at(x, y)) settled.push_back(y * 64 + x);
    EXPECT_EQ(settled, expected) << moves.framesAtFirstPlace << " frames at the first place, "
                                 << moves.framesAtLastPlace << " at the last";
  }
}

}  // namespace
}  // namespace suntan::game
