#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "paint_scene.h"
#include "platform/core/transform.h"

namespace suntan::paint_test {
namespace {

constexpr int kSize = 128;

// The plate [-0.5, 0.5]^2 in two charts cut at x = 0: the left half squashed
// into the bottom quarter of the texture, the right half mirrored into the top
// right corner. Stretched and split, so a texture-space brush would show it.
const std::vector<Chart> kSplitPlate = {
    {-0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.25f},
    {0.5f, 0.0f, -0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f},
};

Vec2 TexelCentre(const int x, const int y) {
  return {(x + 0.5f) / kSize, (y + 0.5f) / kSize};
}

const Chart* ChartUnder(const std::vector<Chart>& charts, const Vec2& uv) {
  for (const Chart& chart : charts)
    if (chart.Contains(uv)) return &chart;
  return nullptr;
}

// Every texel whose centre lies in a chart is painted exactly when its surface
// point passes `inside` (with a band of `tolerance` world units left open for
// the edge texels); texels far from every chart are never painted.
void ExpectPaintedWhere(PaintScene& scene, const std::vector<Chart>& charts,
                        const std::function<float(const Vec3&)>& distanceOutside,
                        const float tolerance) {
  int painted = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Vec2 uv = TexelCentre(x, y);
      const Chart* chart = ChartUnder(charts, uv);
      const bool isPainted = scene.IsPainted(x, y);
      painted += isPainted;
      if (!chart) {
        const bool nearChart = ChartUnder(charts, uv + Vec2(1.0f / kSize, 0)) ||
                               ChartUnder(charts, uv - Vec2(1.0f / kSize, 0)) ||
                               ChartUnder(charts, uv + Vec2(0, 1.0f / kSize)) ||
                               ChartUnder(charts, uv - Vec2(0, 1.0f / kSize));
        if (!nearChart) {
          EXPECT_FALSE(isPainted) << "texel " << x << "," << y << " is in no chart";
        }
        continue;
      }
      const float outside = distanceOutside(chart->PointAt(uv));
      if (outside < -tolerance) {
        EXPECT_TRUE(isPainted) << "texel " << x << "," << y;
      } else if (outside > tolerance) {
        EXPECT_FALSE(isPainted) << "texel " << x << "," << y;
      }
    }
  }
  EXPECT_GT(painted, 0);
}

TEST(PaintBrush, FootprintIsRoundOnTheSurfaceWhateverTheTextureLayout) {
  struct Case {
    const char* name;
    Vec2 centre;  // on the plate, x and z
  };
  // In a chart, and across the seam between the two charts.
  for (const Case& c : {Case{"left chart", {-0.25f, 0.1f}}, Case{"right chart", {0.3f, -0.2f}},
                        Case{"on the seam", {0.0f, 0.0f}}}) {
    SCOPED_TRACE(c.name);
    PaintScene scene(kSplitPlate, kSize);
    scene.stream().radius = 0.12f;
    scene.SprayAt(c.centre.x, c.centre.y);
    const Vec3 centre(c.centre.x, 0.0f, c.centre.y);
    // A texel is 1/128 wide and 1/32 deep on the left chart.
    ExpectPaintedWhere(
        scene, kSplitPlate, [&](const Vec3& p) { return glm::length(p - centre) - 0.12f; }, 0.032f);
  }
}

TEST(PaintBrush, AFastStrokeLeavesNoGap) {
  PaintScene scene(kSplitPlate, kSize);
  scene.stream().radius = 0.03f;
  scene.SprayAt(-0.4f, 0.1f);
  scene.SprayAt(0.4f, -0.1f);  // 0.8 in one frame, far beyond the brush
  const Vec3 a(-0.4f, 0, 0.1f), b(0.4f, 0, -0.1f);
  ExpectPaintedWhere(
      scene, kSplitPlate,
      [&](const Vec3& p) {
        const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        return glm::length(p - (a + (b - a) * t)) - 0.03f;
      },
      0.032f);
}

TEST(PaintBrush, AStreamThatStopsAndStartsAgainDoesNotJoinTheTwoStrokes) {
  PaintScene scene(kSplitPlate, kSize);
  scene.stream().radius = 0.03f;
  scene.SprayAt(-0.4f, 0.0f);
  scene.stream().set_enabled(false);
  scene.SprayAt(0.0f, 0.0f);
  scene.stream().set_enabled(true);
  scene.SprayAt(0.4f, 0.0f);
  ExpectPaintedWhere(
      scene, kSplitPlate,
      [&](const Vec3& p) {
        return std::min(glm::length(p - Vec3(-0.4f, 0, 0)), glm::length(p - Vec3(0.4f, 0, 0))) -
               0.03f;
      },
      0.032f);
}

TEST(PaintBrush, TheFarSideOfAThinPlateIsNotPainted) {
  // The top of the plate in the bottom half of the texture, its underside a
  // millimetre below in the top half: well inside the brush, but facing away.
  const std::vector<Chart> plate = {
      {-0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, true},
      {-0.5f, 0.5f, -0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 1.0f, -0.001f, false},
  };
  PaintScene scene(plate, kSize);
  scene.stream().radius = 0.2f;
  scene.SprayAt(0.0f, 0.0f);
  int top = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (y >= kSize / 2 + 1) {
        EXPECT_FALSE(scene.IsPainted(x, y)) << "underside texel " << x << "," << y;
      } else {
        top += scene.IsPainted(x, y);
      }
    }
  }
  EXPECT_GT(top, 100);
}

TEST(PaintBrush, SoftEdgesFadeOutAndAHardBrushLaysTheColourExactly) {
  PaintScene scene(kSplitPlate, kSize);
  scene.stream().radius = 0.2f;
  scene.stream().softness = 0.5f;
  scene.SprayAt(0.25f, 0.0f);
  // Right chart: x = 0.5 - (u - 0.5)... u = 1 - x, v = 0.5 + (z + 0.5) / 2.
  const auto texelOf = [](float x, float z) {
    return std::pair{static_cast<int>((1.0f - x) * kSize),
                     static_cast<int>((0.75f + z / 2) * kSize)};
  };
  const auto [cx, cy] = texelOf(0.25f, 0.0f);
  EXPECT_EQ(scene.painted().GetPixel(cx, cy), Color::White());
  const auto [ex, ey] = texelOf(0.25f + 0.16f, 0.0f);  // in the soft edge
  const Color edge = scene.painted().GetPixel(ex, ey);
  EXPECT_GT(edge.g, kSkin.g + 0.01f);
  EXPECT_LT(edge.g, 0.99f);
}

// How far a point (x, z) lies outside a box of the plane; negative inside.
float OutsideBox(const Vec3& p, float x0, float x1, float z0, float z1) {
  return std::max({x0 - p.x, p.x - x1, z0 - p.z, p.z - z1});
}

// The stream sprays from 0.5 above the plate's centre, so a plate point p is
// seen through a sheet at height h at p * (1 - h / 0.5).
class PaintMasks : public ::testing::Test {
 protected:
  PaintMasks() : scene(kSplitPlate, kSize) { scene.stream().radius = 1.0f; }

  PaintScene scene;
};

TEST_F(PaintMasks, PaintGoesOnlyThroughTheOpening) {
  // A sheet of 0.4 x 0.4, 0.05 above the plate, open on its left half only:
  // paint neither through the closed half nor beside the sheet.
  scene.AddMask({0, 0.05f, 0}, {0.4f, 0.4f}, [](float u, float) { return u < 0.5f; });
  scene.SprayAt(0, 0);
  ExpectPaintedWhere(
      scene, kSplitPlate,
      [](const Vec3& p) { return OutsideBox(p * 0.9f, -0.2f, 0.0f, -0.2f, 0.2f) / 0.9f; }, 0.04f);
}

TEST_F(PaintMasks, EveryEnabledMaskMustLetPaintThrough) {
  scene.AddMask({0, 0.05f, 0}, {0.4f, 0.4f}, [](float u, float) { return u < 0.5f; });
  // Open all over, but a sheet of its own, 0.1 above the plate, that covers
  // only z in [-0.15, 0.05].
  scene.AddMask({0, 0.1f, -0.05f}, {0.6f, 0.2f}, [](float, float) { return true; });
  scene.SprayAt(0, 0);
  ExpectPaintedWhere(
      scene, kSplitPlate,
      [](const Vec3& p) {
        const float first = OutsideBox(p * 0.9f, -0.2f, 0.0f, -0.2f, 0.2f) / 0.9f;
        const float second = OutsideBox(p * 0.8f, -0.3f, 0.3f, -0.15f, 0.05f) / 0.8f;
        return std::max(first, second);
      },
      0.04f);
}

TEST_F(PaintMasks, DisabledAndHiddenMasksBlockNothing) {
  PaintMask& closed =
      scene.AddMask({0, 0.05f, 0}, {0.4f, 0.4f}, [](float, float) { return false; });
  PaintMask& hidden =
      scene.AddMask({0, 0.05f, 0}, {0.4f, 0.4f}, [](float, float) { return false; });
  closed.set_enabled(false);
  hidden.gameObject().SetActive(false);
  scene.SprayAt(0, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (ChartUnder(kSplitPlate, TexelCentre(x, y))) {
        ASSERT_TRUE(scene.IsPainted(x, y)) << x << "," << y;
      }
  // Shown again, the opaque sheet blocks everything.
  scene.paintable().Clear();
  hidden.gameObject().SetActive(true);
  scene.SprayAt(0, 0.01f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_FALSE(scene.IsPainted(x, y)) << x << "," << y;
}

TEST(PaintableTexture, SwitchedOffTakesNoPaintAndClearRestoresEveryTexel) {
  PaintScene scene(kSplitPlate, kSize);
  scene.stream().radius = 0.3f;
  scene.SprayAt(0.1f, 0);
  ASSERT_NE(std::memcmp(scene.painted().data(), scene.paintable().unpainted().data(),
                        scene.painted().byte_size()),
            0);
  scene.paintable().Clear();
  EXPECT_EQ(std::memcmp(scene.painted().data(), scene.paintable().unpainted().data(),
                        scene.painted().byte_size()),
            0);

  scene.paintable().SwitchOff();
  EXPECT_TRUE(scene.paintable().switched_off());
  scene.SprayAt(-0.1f, 0);
  scene.SprayAt(0.2f, 0.2f);
  EXPECT_EQ(std::memcmp(scene.painted().data(), scene.paintable().unpainted().data(),
                        scene.painted().byte_size()),
            0);
}

TEST(PaintableTexture, TheWorkingCopyIsWhatIsDrawnAndTheAuthoredTextureStaysClean) {
  PaintScene scene(kSplitPlate, kSize);
  const MeshRenderer& renderer = *scene.paintable().gameObject().GetComponent<MeshRenderer>();
  EXPECT_EQ(renderer.materials[0]->mainTexture, scene.paintable().texture());
  scene.stream().radius = 0.3f;
  scene.SprayAt(0.1f, 0);
  const std::shared_ptr<Texture> copy = scene.paintable().ReadableCopy();
  EXPECT_EQ(std::memcmp(copy->data(), scene.painted().data(), copy->byte_size()), 0);
  scene.paintable().Clear();
  EXPECT_NE(std::memcmp(copy->data(), scene.painted().data(), copy->byte_size()), 0)
      << "a readable copy keeps what it was given";
  const std::shared_ptr<Texture> second = scene.paintable().ReadableCopy();
  EXPECT_NE(second, copy) << "a copy still held is never refilled";
  EXPECT_EQ(std::memcmp(second->data(), scene.painted().data(), second->byte_size()), 0);
}

TEST(PaintableTexture, AReadableCopyLetGoIsRefilledInPlaceWithTheCurrentContent) {
  PaintScene scene(kSplitPlate, kSize);
  const uint8_t* memory = nullptr;
  {
    const std::shared_ptr<Texture> copy = scene.paintable().ReadableCopy();
    memory = copy->data();
  }
  scene.stream().radius = 0.3f;
  scene.SprayAt(0.1f, 0);
  const std::shared_ptr<Texture> again = scene.paintable().ReadableCopy();
  EXPECT_EQ(again->data(), memory);
  EXPECT_EQ(std::memcmp(again->data(), scene.painted().data(), again->byte_size()), 0);
}

// Rows uploaded, by a fresh look at the texture before and after.
std::set<int> ChangedRows(const std::vector<uint8_t>& before, const Texture& after) {
  std::set<int> rows;
  const size_t rowBytes = static_cast<size_t>(after.width()) * 4;
  for (int y = 0; y < after.height(); ++y)
    if (std::memcmp(before.data() + rowBytes * y, after.data() + rowBytes * y, rowBytes) != 0)
      rows.insert(y);
  return rows;
}

std::set<int> UploadedRows(Texture& texture) {
  std::set<int> rows;
  for (const RowRun& run : texture.TakeUploadRuns())
    for (int y = run.first; y < run.first + run.count; ++y) rows.insert(y);
  return rows;
}

std::vector<uint8_t> Bytes(const Texture& texture) {
  return {texture.data(), texture.data() + texture.byte_size()};
}

TEST(PaintableTexture, OnlyTheRowsThatChangedGoUp) {
  PaintScene scene(kSplitPlate, kSize);
  Texture& texture = *scene.paintable().texture();
  texture.TakeUploadRuns();  // the first, whole upload
  scene.stream().radius = 0.05f;

  std::vector<uint8_t> before = Bytes(texture);
  scene.SprayAt(-0.2f, 0.0f);
  const std::set<int> painted = ChangedRows(before, texture);
  EXPECT_FALSE(painted.empty());
  EXPECT_EQ(UploadedRows(texture), painted);

  before = Bytes(texture);
  scene.SprayAt(-0.2f, 0.0f);  // the same spot again: nothing new
  EXPECT_TRUE(ChangedRows(before, texture).empty());
  EXPECT_TRUE(UploadedRows(texture).empty());

  before = Bytes(texture);
  scene.paintable().Clear();
  EXPECT_EQ(UploadedRows(texture), ChangedRows(before, texture));

  before = Bytes(texture);
  scene.SprayAt(0.3f, 0.3f);
  scene.stream().set_enabled(false);
  auto* fade = scene.paintable().gameObject().AddComponent<GradualFade>();
  fade->fadeTime = 0.1f;
  texture.TakeUploadRuns();
  before = Bytes(texture);
  scene.Frame();
  EXPECT_EQ(UploadedRows(texture), ChangedRows(before, texture));
}

TEST(GradualFade, ReachesTheUnpaintedTextureExactlyWithinItsTime) {
  struct Case {
    float fadeTime;
    double frameTime;
  };
  for (const Case c : {Case{1.5f, 1.0 / 60}, Case{1.5f, 1.0 / 144}, Case{1.5f, 1.0 / 30},
                       Case{0.5f, 0.07}, Case{0.2f, 0.5}}) {
    SCOPED_TRACE(testing::Message() << "fade " << c.fadeTime << " s, frames of " << c.frameTime);
    // Black on white, every channel the whole way back, and a softened edge.
    PaintScene scene(kSplitPlate, kSize, 4, Color::White());
    scene.stream().radius = 0.3f;
    scene.stream().softness = 0.5f;
    scene.stream().color = Color::Black();
    scene.SprayAt(0.0f, 0.0f);
    scene.stream().set_enabled(false);
    auto* fade = scene.paintable().gameObject().AddComponent<GradualFade>();
    fade->fadeTime = c.fadeTime;
    const std::vector<uint8_t> painted = Bytes(scene.painted());
    const auto stillPainted = [&] {
      return std::memcmp(scene.painted().data(), scene.paintable().unpainted().data(),
                         painted.size()) != 0;
    };
    double elapsed = 0;
    bool halfwayStillPainted = false;
    bool stillPaintedBeforeTheLastFrame = false;
    while (elapsed + 1e-9 < c.fadeTime) {
      scene.Frame(c.frameTime);
      elapsed += c.frameTime;
      if (elapsed <= c.fadeTime / 2) halfwayStillPainted = stillPainted();
      if (elapsed + c.frameTime + 1e-9 < c.fadeTime)
        stillPaintedBeforeTheLastFrame = stillPainted();
    }
    EXPECT_FALSE(stillPainted()) << "after " << elapsed << " s";
    if (c.frameTime < c.fadeTime / 2) {
      EXPECT_TRUE(halfwayStillPainted) << "the fade is gradual";
      EXPECT_TRUE(stillPaintedBeforeTheLastFrame) << "the fade takes its whole time";
    }
  }
}

TEST(GradualFade, DisabledItLeavesThePaintAlone) {
  PaintScene scene(kSplitPlate, kSize);
  scene.stream().radius = 0.3f;
  scene.SprayAt(0.0f, 0.0f);
  scene.stream().set_enabled(false);
  auto* fade = scene.paintable().gameObject().AddComponent<GradualFade>();
  fade->set_enabled(false);
  const std::vector<uint8_t> painted = Bytes(scene.painted());
  for (int i = 0; i < 100; ++i) scene.Frame();
  EXPECT_EQ(Bytes(scene.painted()), painted);
}

}  // namespace
// A sheet's own picture, its hole clear, is a mask that reads the other way.
TEST(MaskSheetOpening, AlphaOpensOrWithTheSheetsOwnPictureClearOpens) {
  Texture picture(2, 1, Color(1, 1, 1, 0));  // left texel clear, right opaque
  picture.SetPixel(1, 0, Color::White());
  struct Case {
    bool openWhereClear;
    float x;
    bool open;
  };
  for (const Case& c : {Case{false, -0.25f, false}, Case{false, 0.25f, true},
                        Case{true, -0.25f, true}, Case{true, 0.25f, false},
                        Case{true, 0.75f, false}}) {  // beside the sheet: closed either way
    MaskSheet sheet{Mat4(1.0f), Vec2(1, 1), &picture, c.openWhereClear};
    EXPECT_EQ(sheet.OpenAt(c.x, 0), c.open) << c.openWhereClear << " at " << c.x;
  }
}

}  // namespace suntan::paint_test
