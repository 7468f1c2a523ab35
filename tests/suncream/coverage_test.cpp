/*
 * Checks how painted vertices are counted and turned into the cream slider. A test paints a number
 * of vertices, starts the measurement with CheckTexture and runs a pass of frames, then compares
 * the slider, the count kept on the stencil and the number of vertices still to be found.
 * StopCheckTexture breaks the measurement off, and a second start looks at the vertices afresh.
 */
#include <gtest/gtest.h>

#include "suncream/cream_world.h"

namespace suntan::game::testing {
namespace {

TEST(Coverage, SetUpTakesTheSkinColourUnderTheFirstVertex) {
  CreamWorld world;
  EXPECT_EQ(world.uv->paintableTexture, world.paint);
  EXPECT_EQ(world.uv->remainedUV, world.vertexCount());
  EXPECT_EQ(world.uv->initialColor, world.working().GetPixel(0, 0));
  EXPECT_FALSE(world.uv->myTexture2D) << "the set-up copy is dropped";
}

struct ShareCase {
  int painted;
  float slider;
  float stored;  // paintedUVCount afterwards
};

TEST(Coverage, SliderShowsThePaintedShareAndSnapsAboveNinetyFivePercent) {
  // The share is painted / 200. 190 gives 0.95 and stays; 191 gives 0.955 and snaps to 1. The
  // stored count is neither snapped nor capped: 250 stays 250.
  const ShareCase cases[] = {
      {0, 0.0f, 0.0f},     {100, 0.5f, 100.0f}, {190, 0.95f, 190.0f},
      {191, 1.0f, 191.0f}, {250, 1.0f, 250.0f},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.painted);
    CreamWorld world;  // 300 vertices, 200 of them expected under the stencil
    world.PaintVertices(c.painted);
    world.uv->CheckTexture();
    world.RunPass();
    EXPECT_EQ(world.slider(), c.slider);
    EXPECT_EQ(world.paintedCount(), c.stored);
    EXPECT_EQ(world.uv->remainedUV, world.vertexCount() - c.painted);
  }
}

TEST(Coverage, AFoundVertexStaysCountedWhenItsPaintFadesBack) {
  CreamWorld world;
  world.PaintVertices(100);
  world.uv->CheckTexture();
  world.RunPass();
  ASSERT_EQ(world.slider(), 0.5f);
  // Back to the skin colour: a vertex found earlier has left the remaining ones and is not looked
  // at again, so the share stays 100 / 200.
  world.PaintVertices(100, kSkin);
  world.RunPass();
  EXPECT_EQ(world.slider(), 0.5f);
  EXPECT_EQ(world.paintedCount(), 100.0f);
}

TEST(Coverage, PaintLeftFromAnEarlierStencilCountsAtOnce) {
  CreamWorld world;
  world.PaintVertices(100);
  world.uv->CheckTexture();
  world.RunPass();
  world.uv->StopCheckTexture();
  // Zeroed as for a new stencil, so the 100 checked below can only come from the second
  // measurement.
  world.stencil->currentStencil.paintedUVCount = 0;
  world.uv->CheckTexture();
  world.RunPass();
  EXPECT_EQ(world.paintedCount(), 100.0f);
  EXPECT_EQ(world.uv->startedUVCount, world.vertexCount()) << "every vertex is looked at again";
}

TEST(Coverage, OnceTheStageIsCompleteTheSliderIsLeftAlone) {
  CreamWorld world;
  world.PaintVertices(100);
  world.uv->CheckTexture();
  world.RunPass();
  world.stages->stageCompleted = true;
  // Twice the paint would bring the slider to 200 / 200 = 1 if it still followed.
  world.PaintVertices(200);
  world.RunPass();
  EXPECT_EQ(world.slider(), 0.5f);
  EXPECT_EQ(world.paintedCount(), 100.0f);
  EXPECT_EQ(world.uv->remainedUV, world.vertexCount() - 200) << "the measurement itself goes on";
}

TEST(Coverage, AStencilWithNothingPaintableKeepsTheSliderAtZero) {
  // The share would divide by this zero. Instead the slider and the stored count both stay at 0,
  // although 150 vertices are painted.
  CreamWorld world({.paintableUVCount = 0});
  world.PaintVertices(150);
  world.uv->CheckTexture();
  world.RunPass();
  EXPECT_EQ(world.slider(), 0.0f);
  EXPECT_EQ(world.paintedCount(), 0.0f);
}

TEST(Coverage, ALargeToleranceEndsTheMeasurementAfterOnePassAndClearsThePaint) {
  // The tolerance equals the 300 vertices, so the measurement may end with 200 of them still
  // unpainted. Ending resets the slider and clears the paint but keeps the stored count.
  CreamWorld world({.toleranceUVCoord = 300});
  world.PaintVertices(100);
  world.uv->CheckTexture();
  world.RunPass();
  EXPECT_TRUE(world.uv->painted);
  EXPECT_EQ(world.slider(), 0.0f);
  EXPECT_EQ(world.paintedCount(), 100.0f);
  const Texture& unpainted = world.paint->unpainted();
  for (int k = 0; k < 100; ++k) {
    const Vec2 uv = world.mesh->uvs[k];
    EXPECT_EQ(world.working().GetPixelUV(uv.x, uv.y), unpainted.GetPixelUV(uv.x, uv.y));
  }
}

TEST(Coverage, StoppingEndsTheMeasurementWithoutItsEndingSteps) {
  CreamWorld world({.toleranceUVCoord = 300});
  world.PaintVertices(100);
  world.uv->CheckTexture();
  // Three frames do not finish the pass, so the stop comes in the middle of it. The pass run
  // afterwards would bring on the ending steps if the measurement were still going.
  world.driver.Run(3);
  world.uv->StopCheckTexture();
  const float slider = world.slider();
  world.RunPass();
  EXPECT_GT(slider, 0.0f);
  EXPECT_EQ(world.slider(), slider) << "the slider is not reset";
  EXPECT_EQ(world.working().GetPixel(0, 0), kCream) << "the paint is not cleared";
}

// The design waits after the entries whose index is a multiple of fifty; a
// run of painted vertices at the front never reaches such an index, so a
// count of look-ups bounds each frame's share too.
TEST(Coverage, AFrameLooksAtNoMoreThanFiftyVertices) {
  struct Case {
    int painted;
    int lookedAtInTheFirstStep;
  };
  // With no paint the wait comes right after index 0, so one vertex is looked at and none is
  // found. With all painted, fifty are found before the wait.
  const Case cases[] = {{0, 1}, {300, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.painted);
    CreamWorld world;
    world.PaintVertices(c.painted);
    world.uv->CheckTexture();
    // Read before a frame has run: CheckTexture does its first share of the work at once.
    const int found = world.uv->startedUVCount - world.uv->remainedUV;
    EXPECT_EQ(found, std::min(c.painted, c.lookedAtInTheFirstStep));
    world.driver.RunFrame();
    EXPECT_LE(world.uv->startedUVCount - world.uv->remainedUV, found + 50);
  }
}

}  // namespace
}  // namespace suntan::game::testing
