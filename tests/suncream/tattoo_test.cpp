/*
 * Drives the two body routines frame by frame: CheckTextureCo, which notes white texels in
 * whiteUVs, and ShowBodyTattoo, which turns the body's skin to its tan and finishes the level. A
 * test paints the working texture, calls RecordCream so that the record holds the cream, then
 * calls Reveal and looks at myTexture2D, the finish event and the accuracy. The record is what
 * joins the two passes, so cream painted after the recording pass is not in it. Accuracy comes
 * from the laid stencils, not from the texels.
 */
#include <gtest/gtest.h>

#include "flow/level_creater.h"
#include "stencils/target_stencil_container_controller.h"
#include "suncream/cream_world.h"

namespace suntan::game::testing {
namespace {

// The record and the reveal address texels 0..1024 on both axes.
struct TattooWorld : CreamWorld {
  explicit TattooWorld(const int textureSize = 1024)
      : CreamWorld({.textureSize = textureSize, .columns = 4, .rows = 4}) {}

  // Returns only when the pass has ended, so a test can read whiteUVs straight after. Calling it
  // again adds to the same record.
  void RecordCream() {
    RoutineHandle pass = uv->StartRoutine(uv->CheckTextureCo());
    while (pass.running()) driver.RunFrame();
  }
  // Runs the reveal to its end and gives the frames it took.
  int Reveal() {
    RoutineHandle reveal = uv->StartRoutine(uv->ShowBodyTattoo());
    int frames = 0;
    // The cap turns a reveal that never ends into a wrong frame count, 1000, instead of a hung
    // test.
    while (reveal.running() && frames < 1000) {
      driver.RunFrame();
      ++frames;
    }
    return frames;
  }
};

TEST(CreamRecord, WhiteIsEveryColourChannelAtNinetyPercentOrMore) {
  struct Case {
    Color color;
    bool creamed;
  };
  // Ninety percent of 255 is 229.5, so a stored 230 counts as white and 229 does not. Each channel
  // is tried alone at 229, because one low channel is enough to refuse the texel. The last case
  // has alpha 0 and still counts: alpha plays no part.
  const Case cases[] = {
      {{0.9f, 0.9f, 0.9f, 1}, true},
      {{0.95f, 0.95f, 0.89f, 1}, false},
      {{230 / 255.0f, 230 / 255.0f, 230 / 255.0f, 1}, true},
      {{229 / 255.0f, 230 / 255.0f, 230 / 255.0f, 1}, false},
      {{230 / 255.0f, 229 / 255.0f, 230 / 255.0f, 1}, false},
      {{230 / 255.0f, 230 / 255.0f, 229 / 255.0f, 1}, false},
      {{1, 1, 1, 0}, true},
  };
  TattooWorld world(64);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    world.working().SetPixel(i, 7, cases[i].color);
  world.RecordCream();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(world.uv->whiteUVs.at(i, 7), cases[i].creamed);
  }
  // The texel above case 0 was never painted, so a white texel must not mark its neighbour in the
  // next row.
  EXPECT_FALSE(world.uv->whiteUVs.at(0, 8));
}

TEST(CreamRecord, ATexelOnceFoundWhiteStaysRecorded) {
  TattooWorld world(64);
  world.working().SetPixel(10, 20, kCream);
  world.RecordCream();
  // Clearing takes the cream off the working texture, so the second pass finds none at this texel.
  // The record must therefore add to what it holds and not start afresh.
  world.paint->Clear();
  world.RecordCream();
  EXPECT_TRUE(world.uv->whiteUVs.at(10, 20));
}

TEST(CreamRecord, TheColumnAndRowPastA1024TextureReadTheEdge) {
  TattooWorld world;
  world.working().SetPixel(1023, 500, kCream);
  world.working().SetPixel(300, 1023, kCream);
  world.RecordCream();
  EXPECT_TRUE(world.uv->whiteUVs.at(1024, 500));
  EXPECT_TRUE(world.uv->whiteUVs.at(300, 1024));
  // Only row 500 was creamed at the edge, so column 1024 has to copy column 1023 row by row, not
  // as a whole.
  EXPECT_FALSE(world.uv->whiteUVs.at(1024, 501));
}

TEST(TanReveal, WithNoCreamTheWholeSquareTansOverTwoHundredAndFiftySevenFrames) {
  TattooWorld world;
  std::vector<bool> finished;
  world.events->OnFinishLevel.Add([&](bool isWin) { finished.push_back(isWin); });
  // Switched on first, so that finding it off at the end shows that the reveal did it.
  world.lightEffect->SetActive(true);
  world.RecordCream();

  EXPECT_EQ(world.Reveal(), 258) << "rows over 257 frames, then one frame after the finish";
  const auto* renderer = world.uv->gameObject().GetComponent<SkinnedMeshRenderer>();
  const Texture& shown = *renderer->sharedMaterial()->mainTexture;
  EXPECT_EQ(&shown, world.uv->myTexture2D.get());
  // The steps of 7 and 5 keep the check quick, but they stop at row 1022 and column 1020, so the
  // far corner is checked on its own below.
  for (int y = 0; y < 1024; y += 7)
    for (int x = 0; x < 1024; x += 5)
      ASSERT_EQ(shown.GetPixel(x, y), Stored(kTan)) << x << "," << y;
  EXPECT_EQ(shown.GetPixel(1023, 1023), Stored(kTan));
  EXPECT_EQ(world.level->currentGameState, GameStates::Finish);
  EXPECT_FALSE(world.lightEffect->activeSelf());
  EXPECT_EQ(finished, std::vector<bool>{false}) << "no accuracy: a fail";
  EXPECT_EQ(world.canvas->accuracyRate, 0.0f);
  EXPECT_TRUE(world.paint->switched_off());
}

// At 1030 texels a side, columns and rows 1025 to 1029 lie outside the square. What was painted
// there stays as painted, and bare skin there stays untanned, while 1024 is still inside.
TEST(TanReveal, CreamedSkinKeepsItsColourAndTexelsPastTheSquareKeepTheirs) {
  TattooWorld world(1030);
  world.working().SetPixel(5, 6, kCream);
  world.working().SetPixel(1027, 3, Color(0, 1, 0, 1));
  world.RecordCream();
  world.Reveal();
  const Texture& shown = *world.uv->myTexture2D;
  EXPECT_EQ(shown.GetPixel(5, 6), world.uv->initialColor);
  EXPECT_EQ(shown.GetPixel(6, 6), Stored(kTan));
  EXPECT_EQ(shown.GetPixel(1024, 1024), Stored(kTan));
  EXPECT_EQ(shown.GetPixel(1027, 3), Color(0, 1, 0, 1));
  EXPECT_EQ(shown.GetPixel(1025, 1025), world.paint->unpainted().GetPixel(1025, 1025));
}

TEST(TanReveal, FourRowsARevealedEachFrameFromTheTop) {
  TattooWorld world;
  world.RecordCream();
  world.uv->StartRoutine(world.uv->ShowBodyTattoo());
  // Taken once the routine has started and held across frames: the reveal has to write into this
  // same texture, or the later reads would miss its progress.
  const Texture& shown = *world.uv->myTexture2D;
  world.driver.RunFrame();
  // Each frame is checked on both sides of its border. Row 1020 is the lowest tanned after the
  // first frame and 1016 after the second, four rows further down.
  EXPECT_EQ(shown.GetPixel(0, 1020), Stored(kTan));
  EXPECT_EQ(shown.GetPixel(0, 1019), Stored(kSkin));
  world.driver.RunFrame();
  EXPECT_EQ(shown.GetPixel(0, 1016), Stored(kTan));
  EXPECT_EQ(shown.GetPixel(0, 1015), Stored(kSkin));
}

TEST(TanReveal, HalfTheAccuracyIsStoredAsFiftyAndWins) {
  TattooWorld world(64);
  auto* creater = world.runtime.CreateObject("LevelCreater").AddComponent<LevelCreater>();
  creater->set_enabled(false);  // the level list only; nothing is built
  Level level;
  level.stencils.resize(2);
  creater->levels.push_back(level);
  GameObject& container = world.runtime.CreateObject("TargetStencilContainer");
  container.AddComponent<TargetStencilContainerController>();
  // Lays a stencil under the container with a hundred paintable texels, so that the painted count
  // reads as a percentage.
  auto lay = [&](const int id, const bool correct, const float painted) {
    GameObject& laid = world.runtime.CreateObject("Laid", &container.transform());
    Stencil& record = laid.AddComponent<StencilController>()->currentStencil;
    record.id = id;
    record.isCorrectStencil = correct;
    record.paintableUVCount = 100;
    record.paintedUVCount = painted;
  };
  // The right stencil is fully painted and the wrong one 80 percent. Over the level's two stencils
  // that gives (100 + 0) / 2 = 50; if the wrong one earned its paint, the rate would be 90.
  lay(0, true, 100);
  lay(1, false, 80);
  std::vector<bool> finished;
  world.events->OnFinishLevel.Add([&](bool isWin) { finished.push_back(isWin); });
  world.Reveal();
  EXPECT_EQ(world.canvas->accuracyRate, 50.0f);
  EXPECT_EQ(finished, std::vector<bool>{true});
}

}  // namespace
}  // namespace suntan::game::testing
