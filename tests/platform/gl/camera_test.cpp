// The camera helpers of the draw list, and that the picture agrees with them;
// a perspective scene with a sphere's shadow on a floor.

#include <gtest/gtest.h>

#include "render_support.h"

namespace suntan::testing {
namespace {

DrawCamera Perspective(const Vec3& position, const Vec3& euler, const float fov = 60) {
  DrawCamera camera;
  camera.position = position;
  camera.rotation = FromEuler(euler);
  camera.fieldOfView = fov;
  return camera;
}

// The size is half the height in view: with 5 on a frame 100 pixels high, 10 units span it and one
// unit is 10 pixels.
DrawCamera Orthographic(const Vec3& position, const Vec3& euler, const float size) {
  DrawCamera camera = Perspective(position, euler);
  camera.orthographic = true;
  camera.orthographicSize = size;
  camera.nearClip = 0.1f;
  return camera;
}

TEST(DrawCamera, ScreenPointsHaveTheOriginBottomLeftAndXToTheRight) {
  const DrawCamera straight = Perspective({0, 0, 0}, {0, 0, 0}, 90);
  // A point on the view axis lands in the middle; z is the distance along that axis, not a depth
  // from 0 to 1.
  Vec3 p = straight.WorldToScreenPoint({0, 0, 5}, 200, 100);
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 50, 1e-3);
  EXPECT_NEAR(p.z, 5, 1e-4);
  // 90 degrees vertically: one unit up at one unit ahead is the top edge.
  p = straight.WorldToScreenPoint({0, 1, 1}, 200, 100);
  EXPECT_NEAR(p.y, 100, 1e-3);
  // One unit ahead the half height is 1; times the aspect of 200 / 100 the half width is 2, so x =
  // 2 is the right edge, pixel 200.
  p = straight.WorldToScreenPoint({2, 0, 1}, 200, 100);  // aspect 2
  EXPECT_NEAR(p.x, 200, 1e-3);

  const DrawCamera flat = Orthographic({0, 0, -10}, {0, 0, 0}, 5);
  p = flat.WorldToScreenPoint({-5, -5, 0}, 100, 100);
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.y, 0, 1e-3);
  EXPECT_NEAR(p.z, 10, 1e-4);

  // Turned 90 degrees about Y the camera looks along +X.
  const DrawCamera turned = Perspective({0, 0, 0}, {0, 90, 0});
  p = turned.WorldToScreenPoint({3, 0, 0}, 100, 100);
  EXPECT_NEAR(p.x, 50, 1e-3);
  EXPECT_NEAR(p.z, 3, 1e-4);
}

// The z of the screen point carries the view distance; without it a pixel would stand for a whole
// line of world points.
TEST(DrawCamera, ScreenToWorldUndoesWorldToScreen) {
  const DrawCamera cameras[] = {
      Perspective({0, 0, 0}, {0, 0, 0}),
      Perspective({1, 4, -7}, {25, -10, 5}, 40),
      Orthographic({0, 3, -10}, {10, 20, 0}, 6),
  };
  const Vec3 points[] = {{0, 0, 5}, {1.5f, -2, 8}, {-3, 2.5f, 20}};
  for (const DrawCamera& camera : cameras) {
    for (const Vec3& point : points) {
      const Vec3 screen = camera.WorldToScreenPoint(point, 540, 960);
      const Vec3 back = camera.ScreenToWorldPoint(screen, 540, 960);
      EXPECT_NEAR(glm::distance(back, point), 0, 1e-3)
          << point.x << "," << point.y << "," << point.z;
    }
  }
}

constexpr Color kFloor{0.9f, 0.8f, 0.6f};
constexpr Color kBall{0.8f, 0.2f, 0.2f};
constexpr float kAmbient = 0.35f;
// Sun and ambient add up to 1, so a surface squarely facing the sun shows its own colour,
// unclamped.
constexpr float kSun = 0.65f;

class RenderPerspective : public ::testing::Test {
 protected:
  void SetUp() override {
    // Declares window, or returns from SetUp when there is no context, and GoogleTest then leaves
    // out the test body.
    SUNTAN_REQUIRE_GL(window, false);
    renderer_ = MakeRenderer(*window);
    ASSERT_NE(renderer_, nullptr);
    list_.camera = Perspective({0, 4, -7}, {25, 0, 0});
    list_.camera.clearColor = {0.5f, 0.7f, 0.9f};
    list_.sun.direction = {1, -1, 0.2f};
    list_.sun.intensity = kSun;
    list_.ambient = {kAmbient, kAmbient, kAmbient};
  }

  // The draw keeps a pointer to the mesh, which must live until the frame is rendered. Finish with
  // the returned reference before the next Add, which may move the list's elements.
  MeshDraw& Add(const Mesh& mesh, const Vec3& position, const Color& color) {
    MeshDraw draw;
    draw.mesh = &mesh;
    draw.world = TRS(position, Identity(), Vec3(1));
    draw.material.color = color;
    list_.meshes.push_back(draw);
    return list_.meshes.back();
  }

  // Drops the depth. Screen points and Frame rows both start at the bottom, so the result indexes
  // a frame without a flip.
  Vec2 ScreenOf(const Vec3& world) const {
    return Vec2(list_.camera.WorldToScreenPoint(world, kWidth, kHeight));
  }

  static constexpr int kWidth = 540;
  static constexpr int kHeight = 960;
  std::unique_ptr<GlRenderer> renderer_;
  DrawList list_;
};

TEST_F(RenderPerspective, PictureAgreesWithWorldToScreenPoint) {
  const Mesh marker = Mesh::Quad(0.2f, 0.2f);
  const Vec3 points[] = {{0, 0, 0}, {-2, 1, 3}, {2.5f, -1, 6}};
  for (const Vec3& point : points) {
    MeshDraw& draw = Add(marker, point, {1, 0, 1});
    draw.world = TRS(point, list_.camera.rotation, Vec3(1));  // facing the camera
    draw.material.unlit = true;
  }
  const Frame frame = RenderFrame(*renderer_, list_, kWidth, kHeight);
  for (const Vec3& point : points) {
    // The farthest marker is about 13.9 units ahead, where 0.2 units still cover about 12 pixels,
    // so cutting the position to whole pixels stays inside it.
    const Vec2 at = ScreenOf(point);
    EXPECT_TRUE(ColorNear(frame, static_cast<int>(at.x), static_cast<int>(at.y), {1, 0, 1}));
  }
}

TEST_F(RenderPerspective, SphereShadowsTheFloorWithoutShadowingItsLitSide) {
  const Mesh floor = Mesh::Box({12, 0.2f, 12});
  const Mesh ball = Mesh::Sphere(1, 48, 24);
  // The box is 0.2 high and centred at -0.1, so its top is at y = 0, where the ball of radius 1
  // touches it.
  Add(floor, {0, -0.1f, 2}, kFloor);  // casts too, as most things do
  Add(ball, {0, 1, 0}, kBall);
  const Frame frame = RenderFrame(*renderer_, list_, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().glError, 0u);
  SavePng(frame, "perspective-shadow.png");

  const Vec3 travel = glm::normalize(list_.sun.direction);
  // The direction (1, -1, 0.2) has length 1.428, so the cosine is 0.70 and the light about 0.35 +
  // 0.65 * 0.70 = 0.805.
  const float floorLight = kAmbient + kSun * glm::dot(Vec3(0, 1, 0), -travel);
  // In the middle of the shadow and far from it.
  Vec2 at = ScreenOf({1.8f, 0, 0.2f});
  // The line from this point towards the sun passes about 0.57 from the ball's centre, within its
  // radius, so only ambient light is left.
  EXPECT_TRUE(ColorNear(frame, static_cast<int>(at.x), static_cast<int>(at.y), kFloor * kAmbient));
  // Lit floor is even: no speckle of the floor shadowing itself.
  for (const Vec3& p :
       {Vec3(-1.8f, 0, 0), Vec3(-2, 0, 1.5f), Vec3(1, 0, -2.5f), Vec3(1.5f, 0, 5)}) {
    at = ScreenOf(p);
    EXPECT_TRUE(
        ColorNear(frame, static_cast<int>(at.x), static_cast<int>(at.y), kFloor * floorLight, 4))
        << p.x << "," << p.z;
  }
  // The side of the ball facing the sun gets all of it.
  at = ScreenOf(Vec3(0, 1, 0) - travel);
  // The normal here points straight back at the sun: the cosine is 1 and the light 0.35 + 0.65 =
  // 1.
  EXPECT_TRUE(ColorNear(frame, static_cast<int>(at.x), static_cast<int>(at.y),
                        kBall * (kAmbient + kSun), 8));
}

}  // namespace
}  // namespace suntan::testing
