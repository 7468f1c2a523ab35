#include "platform/paint/opening_spray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "paint_scene.h"
#include "platform/physics/mesh_collider.h"

namespace suntan::paint_test {
namespace {

constexpr int kSize = 128;

// The plate [-0.5, 0.5]^2 in two charts, the left one squashed (see paint_test).
const std::vector<Chart> kPlate = {
    {-0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.25f},
    {0.5f, 0.0f, -0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f},
};

// A round opening of radius 0.15 in a sheet of 0.4 x 0.4 lying 0.05 above the
// plate's centre.
constexpr float kOpeningRadius = 0.15f;
PaintMask& LayRoundSheet(PaintScene& scene) {
  return scene.AddMask({0, 0.05f, 0}, {0.4f, 0.4f}, [](float u, float v) {
    return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) < 0.375f * 0.375f;
  });
}

int VerticesWithin(PaintScene& scene, const float radius, const float centreX = 0.0f) {
  int count = 0;
  const Mesh* mesh = scene.paintable().gameObject().GetComponent<MeshCollider>()->collisionMesh();
  for (const Vec3& p : mesh->positions) count += glm::length(Vec2(p.x - centreX, p.z)) < radius;
  return count;
}

TEST(OpeningSpray, PaintsTheWholeOpeningStraightThroughAndNothingElse) {
  PaintScene scene(kPlate, kSize, 16);
  scene.stream().set_enabled(false);
  const PaintMask& sheet = LayRoundSheet(scene);
  SprayWholeOpening(scene.paintable(), sheet, Brush{0.02f, Color::White(), 0.0f});
  // The picture's texels are 0.0125 wide on the sheet; the plate's texels up
  // to 1/32 deep.
  const float tolerance = 0.045f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Vec2 uv((x + 0.5f) / kSize, (y + 0.5f) / kSize);
      for (const Chart& chart : kPlate) {
        if (!chart.Contains(uv)) continue;
        const Vec3 p = chart.PointAt(uv);
        const float r = glm::length(Vec2(p.x, p.z));
        if (r < kOpeningRadius - tolerance) {
          EXPECT_TRUE(scene.IsPainted(x, y)) << x << "," << y;
        } else if (r > kOpeningRadius + tolerance) {
          EXPECT_FALSE(scene.IsPainted(x, y)) << x << "," << y;
        }
      }
    }
  }
  const int counted = CountPaintedVertices(scene.paintable());
  EXPECT_GE(counted, VerticesWithin(scene, kOpeningRadius - tolerance));
  EXPECT_LE(counted, VerticesWithin(scene, kOpeningRadius + tolerance));
}

TEST(OpeningSpray, AStreamSweptOverTheWholeSheetFindsWhatTheBakeCounted) {
  PaintScene baked(kPlate, kSize, 16);
  baked.stream().set_enabled(false);
  SprayWholeOpening(baked.paintable(), LayRoundSheet(baked), Brush{0.02f, Color::White(), 0.0f});
  const int expected = CountPaintedVertices(baked.paintable());
  ASSERT_GT(expected, 20);

  // A player's sweep: rows 2 cm apart, each crossed in one frame, well past
  // the sheet's edges, with the cream's own brush.
  PaintScene played(kPlate, kSize, 16);
  LayRoundSheet(played);
  played.stream().radius = 0.02f;
  played.stream().softness = 0.3f;
  for (float z = -0.25f; z <= 0.25f; z += 0.02f) {
    played.SprayAt(-0.25f, z);
    played.SprayAt(0.25f, z);
  }
  const int found = CountPaintedVertices(played.paintable());
  // The measurement shows a full slider above 95 %.
  EXPECT_GT(found, 0.95 * expected);
  EXPECT_LE(found, expected);
}

// A slanted stream passes the sheet 0.05 above the plate and lands farther
// on: it creams the opening's disc moved along the slant, and nothing from
// beneath or alongside the sheet.
TEST(OpeningSpray, AStreamCreamsTheSkinItReachesThroughTheOpeningAlongItsSlant) {
  PaintScene scene(kPlate, kSize, 16);
  scene.stream().set_enabled(false);
  const PaintMask& sheet = LayRoundSheet(scene);
  const std::vector<Vec2>& uvs =
      scene.paintable().gameObject().GetComponent<MeshCollider>()->collisionMesh()->uvs;
  const float tolerance = 0.045f;
  struct Case {
    const char* name;
    float slantDegrees;  // from straight down, towards +x
    bool reaches;
  };
  for (const Case& c : {Case{"straight down", 0.0f, true}, Case{"slanted", 25.0f, true},
                        Case{"steeply slanted", 60.0f, true}, Case{"from beneath", 180.0f, false},
                        Case{"along the sheet", 90.0f, false}}) {
    const float a = glm::radians(c.slantDegrees);
    const Vec3 stream(std::sin(a), -std::cos(a), 0.0f);
    const int counted =
        CountVerticesReachedThroughOpening(scene.paintable(), sheet, uvs, stream, 0.02f);
    if (!c.reaches) {
      EXPECT_EQ(counted, 0) << c.name;
      continue;
    }
    const float shift = 0.05f * std::tan(a);
    EXPECT_GE(counted, VerticesWithin(scene, kOpeningRadius - tolerance, shift)) << c.name;
    EXPECT_LE(counted, VerticesWithin(scene, kOpeningRadius + tolerance, shift)) << c.name;
  }
}

TEST(OpeningSearch, FoundASliceAtATimeIsTheSameSetAsFoundAtOnce) {
  PaintScene scene(kPlate, kSize, 16);
  scene.stream().set_enabled(false);
  const PaintMask& sheet = LayRoundSheet(scene);
  const std::vector<uint32_t> atOnce = TexelsUnderOpening(scene.paintable(), sheet);
  ASSERT_GT(atOnce.size(), 100u);
  for (const size_t slice : {size_t{1}, size_t{7}, size_t{100}, SIZE_MAX}) {
    TexelSearch search = OpeningSearch(scene.paintable(), sheet);
    int slices = 0;
    while (!search.Advance(slice)) ++slices;
    if (slice == 1) {
      EXPECT_GT(slices, 10);
    }
    EXPECT_EQ(search.Finish(), atOnce) << "slices of " << slice;
    EXPECT_TRUE(search.done());
  }
  // Part-way, the rest comes at once, as when a bar fills faster than the slices.
  TexelSearch partWay = OpeningSearch(scene.paintable(), sheet);
  EXPECT_FALSE(partWay.Advance(3));
  EXPECT_EQ(partWay.Finish(), atOnce);
}

}  // namespace
}  // namespace suntan::paint_test
