/*
 * Tests which camera is chosen as the main one and how cameras map between screen and world. The
 * mapping cases use a wide field of view and a screen of aspect 2, so that expected points can be
 * worked out by hand, and check both directions as well as the ray through the same pixel. Screen
 * size belongs to the runtime, not the camera, so it must be set before a point is mapped. A last
 * test checks the camera data handed on for drawing, taken from a camera under a turned parent.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/render/camera.h"

namespace suntan {
namespace {

// The tolerance can be set by the caller because pixels and world units are of different sizes,
// and some checks need to be nearly exact.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what,
                const float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

Camera& AddCamera(Runtime& runtime, const std::string& name, const std::string& tag = "Untagged") {
  GameObject& object = runtime.CreateObject(name);
  object.set_tag(tag);
  return *object.AddComponent<Camera>();
}

TEST(MainCamera, PrefersTheFirstTaggedEnabledCameraOnAnActiveObject) {
  Runtime runtime;
  EXPECT_EQ(Camera::main(runtime), nullptr) << "no camera at all";

  Camera& plain = AddCamera(runtime, "Plain");
  EXPECT_EQ(Camera::main(runtime), &plain) << "untagged cameras stand in";

  Camera& hidden = AddCamera(runtime, "Hidden", "MainCamera");
  hidden.gameObject().SetActive(false);
  Camera& off = AddCamera(runtime, "Off", "MainCamera");
  off.set_enabled(false);
  EXPECT_EQ(Camera::main(runtime), &plain) << "tagged but inactive or disabled";

  Camera& tagged = AddCamera(runtime, "Tagged", "MainCamera");
  EXPECT_EQ(Camera::main(runtime), &tagged);
  // This camera was created before the tagged one but is switched on after it, so the choice
  // follows the order of switching on, not of creation.
  off.set_enabled(true);
  EXPECT_EQ(Camera::main(runtime), &tagged) << "the one switched on first wins";

  tagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(runtime), &off);
  off.set_enabled(false);
  plain.set_enabled(false);
  // Every camera is now disabled or on an inactive object, and the untagged fallback obeys the
  // same rule as the tagged ones.
  EXPECT_EQ(Camera::main(runtime), nullptr);
}

// Screen 200 x 100 pixels: aspect 2.
struct ScreenCase {
  const char* name;
  bool orthographic;
  Vec3 eyeEuler;
  Vec3 screen;
  Vec3 world;
};

class ScreenToWorld : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenToWorld, MapsScreenPointsToKnownWorldPointsAndBack) {
  const ScreenCase& c = GetParam();
  Runtime runtime;
  runtime.set_screenSize({200, 100});
  Camera& camera = AddCamera(runtime, "Eye");
  // At depth d the view reaches d up and, with an aspect of 2, 2d to the side.
  camera.fieldOfView = 90.0f;  // one unit up per unit ahead at the top edge
  camera.orthographic = c.orthographic;
  camera.orthographicSize = 5.0f;
  camera.transform().SetLocalPosition({1, 2, 3});
  camera.transform().SetLocalEulerAngles(c.eyeEuler);

  ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, "screen to world");
  ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, "world to screen", 2e-3f);

  const Ray ray = camera.ScreenPointToRay(Vec2(c.screen));
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  // The point is projected onto the ray and compared with itself. This distance is measured from
  // the ray's origin, which is not the camera's position, so it differs from the depth in
  // screen.z.
  const float along = glm::dot(c.world - ray.origin, ray.direction);
  ExpectNear(ray.GetPoint(along), c.world, "the ray passes through the point");
  EXPECT_NEAR(glm::dot(ray.origin - camera.transform().position(), camera.transform().forward()),
              camera.nearClipPlane, 1e-4f)
      << "the ray starts on the near plane";
}

// TopLeft at depth 2 goes 4 left and 2 up from (1, 2), giving (-3, 4) with z = 3 + 2. TurnedRight
// looks along +X, so a depth of 4 gives x = 5, and the top edge gives y = 2 + 4 = 6. The
// orthographic views reach 5 up and 10 to the side at any depth, so the corner is (11, 7). Turned
// right, the screen's left is world +Z, so its lower left corner has z = 3 + 10 = 13 and y = 2 - 5
// = -3.
INSTANTIATE_TEST_SUITE_P(
    Cameras, ScreenToWorld,
    ::testing::Values(
        ScreenCase{"PerspectiveCentre", false, {0, 0, 0}, {100, 50, 5}, {1, 2, 8}},
        ScreenCase{"PerspectiveRightEdge", false, {0, 0, 0}, {200, 50, 1}, {3, 2, 4}},
        ScreenCase{"PerspectiveTopLeft", false, {0, 0, 0}, {0, 100, 2}, {-3, 4, 5}},
        ScreenCase{"PerspectiveTurnedRight", false, {0, 90, 0}, {100, 100, 4}, {5, 6, 3}},
        ScreenCase{"PerspectiveLookingDown", false, {90, 0, 0}, {100, 50, 2}, {1, 0, 3}},
        ScreenCase{"OrthographicCorner", true, {0, 0, 0}, {200, 100, 3}, {11, 7, 6}},
        ScreenCase{"OrthographicCentreNearby", true, {0, 0, 0}, {100, 50, 0.5f}, {1, 2, 3.5f}},
        ScreenCase{"OrthographicTurnedRight", true, {0, 90, 0}, {0, 0, 2}, {3, -3, 13}}),
    [](const auto& info) { return std::string(info.param.name); });

// The visible area shrinks to a single point at depth 0, so the pointer has no effect on the
// result. Code that passes a bare pointer position with no depth gets the camera's position back.
TEST(ScreenToWorld, DepthZeroOfAPerspectiveCameraIsItsOwnPosition) {
  Runtime runtime;
  Camera& camera = AddCamera(runtime, "Eye");
  camera.transform().SetLocalPosition({0, 1.5f, -2.7f});
  camera.transform().SetLocalEulerAngles({20, 0, 0});
  for (const Vec2 pointer : {Vec2(0, 0), Vec2(270, 480), Vec2(540, 960), Vec2(13, 700)}) {
    ExpectNear(camera.ScreenToWorldPoint(Vec3(pointer, 0)) - camera.transform().position(), Vec3(0),
               "pointer-relative point at depth 0", 1e-5f);
  }
}

TEST(ScreenToWorld, FollowsTheRuntimeScreenSize) {
  Runtime runtime;
  Camera& camera = AddCamera(runtime, "Eye");
  camera.orthographic = true;
  // This is half the height of the view. The half width is the size times the aspect, so the right
  // edge moves from x = 1 to x = 3 as the screen widens from 100 to 300 pixels.
  camera.orthographicSize = 1.0f;
  runtime.set_screenSize({100, 100});
  ExpectNear(camera.ScreenToWorldPoint({100, 50, 1}), {1, 0, 1}, "square screen");
  runtime.set_screenSize({300, 100});
  ExpectNear(camera.ScreenToWorldPoint({300, 50, 1}), {3, 0, 1}, "wide screen shows more");
  EXPECT_FLOAT_EQ(camera.aspect(), 3.0f);
}

TEST(DrawCameraOfACamera, CarriesTheWorldPlacementAndLens) {
  Runtime runtime;
  GameObject& rig = runtime.CreateObject("Rig");
  rig.transform().SetLocalPosition({0, 1, 0});
  rig.transform().SetLocalEulerAngles({0, 180, 0});
  GameObject& eye = runtime.CreateObject("Eye", &rig.transform());
  eye.transform().SetLocalPosition({0, 0, 2});
  auto* camera = eye.AddComponent<Camera>();
  camera->fieldOfView = 40;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 50;
  camera->clearColor = {1, 0, 0, 1};
  const DrawCamera draw = camera->ToDrawCamera();
  // The rig's half turn takes the eye's local (0, 0, 2) to (0, 0, -2), and the rig's own height
  // adds 1 to y. Local values passed on unchanged would fail here.
  ExpectNear(draw.position, {0, 1, -2}, "world position");
  ExpectNear(draw.forward(), {0, 0, -1}, "turned around with the rig");
  // The lens values are compared exactly, since they should be handed over without any arithmetic.
  EXPECT_EQ(draw.fieldOfView, 40);
  EXPECT_EQ(draw.nearClip, 0.1f);
  EXPECT_EQ(draw.farClip, 50);
  EXPECT_EQ(draw.clearColor, (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace suntan
