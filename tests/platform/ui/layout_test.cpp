/*
 * Checks where UI elements land on the screen: the canvas scale factor, the rects that follow from
 * anchors, pivot and size, and the two-way link between anchoredPosition and the Transform's local
 * position. CanvasScene sets up a runtime, a screen and a canvas, Element hangs elements below it,
 * and Apply fills in their placement before GetScreenRect is compared with the expected figures.
 * Screen rects are in pixels, measured from the bottom left with y pointing up.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace suntan {
namespace {

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << " x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << " y";
  EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what << " width";
  EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what << " height";
}

struct ScaleCase {
  Vec2 screen;
  float match;
  float scale;
};

// For 1080 x 960 the ratios are 2 and 1, in powers of two 1 and 0; a match of 0.5 gives 2^0.5 =
// 1.41421, where a plain average would give 1.5. A screen of no size has no usable ratio and gets
// scale 1.
TEST(CanvasScaling, BlendsTheWidthAndHeightRatiosInPowersOfTwo) {
  const Vec2 reference(540, 960);
  for (const ScaleCase c :
       {ScaleCase{{540, 960}, 0, 1}, ScaleCase{{1080, 1920}, 0, 2}, ScaleCase{{1080, 1920}, 1, 2},
        ScaleCase{{1080, 960}, 0, 2}, ScaleCase{{1080, 960}, 1, 1},
        ScaleCase{{1080, 960}, 0.5f, 1.41421f}, ScaleCase{{270, 960}, 0, 0.5f},
        ScaleCase{{1080, 1440}, 1, 1.5f}, ScaleCase{{0, 0}, 0.5f, 1}}) {
    EXPECT_NEAR(CanvasScaleFactor(c.screen, reference, c.match), c.scale, 1e-4f)
        << c.screen.x << " x " << c.screen.y << " matching " << c.match;
  }
}

// A canvas on the runtime's screen with elements placed straight under it.
struct CanvasScene {
  // The default screen has the reference size, so one canvas unit is one pixel and the expected
  // figures need no scaling.
  explicit CanvasScene(const Vec2 screen = {540, 960}, const float match = 0) {
    runtime.set_screenSize(screen);
    GameObject& object = runtime.CreateObject("Canvas");
    canvas = object.AddComponent<Canvas>();
    canvas->matchWidthOrHeight = match;
  }
  // The element belongs to an object made by this scene's runtime, so the reference must not be
  // used after the scene is gone.
  RectTransform& Element(const std::string& name, Transform* parent = nullptr) {
    GameObject& object = runtime.CreateObject(name, parent ? parent : &canvas->transform());
    return *object.AddComponent<RectTransform>();
  }

  Runtime runtime;
  Canvas* canvas = nullptr;
};

struct Placement {
  // Placements are written as plain brace lists, so the order of these members decides what each
  // pair of numbers means.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};

struct PlacementCase {
  const char* name;
  Placement placement;
  Rect onReferenceScreen;  // 540 x 960
  Rect onLargeScreen;      // 1080 x 1440, matching the width: scale 2
};

void Apply(RectTransform& rect, const Placement& p) {
  rect.anchorMin = p.anchorMin;
  rect.anchorMax = p.anchorMax;
  rect.pivot = p.pivot;
  rect.anchoredPosition = p.anchoredPosition;
  rect.sizeDelta = p.sizeDelta;
}

class RectPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RectPlacement, PutsTheElementWhereItsAnchorsAndPivotSay) {
  const PlacementCase& c = GetParam();
  {
    // The braces end this scene before the next one is built, so the two runtimes do not overlap.
    CanvasScene scene;
    RectTransform& rect = scene.Element("Element");
    Apply(rect, c.placement);
    ExpectRect(rect.GetScreenRect(), c.onReferenceScreen, "reference screen");
  }
  {
    CanvasScene scene({1080, 1440});
    RectTransform& rect = scene.Element("Element");
    Apply(rect, c.placement);
    ExpectRect(rect.GetScreenRect(), c.onLargeScreen, "large screen");
  }
}

// OffCentrePivot shows the sum: the anchor point (270, 480) plus (20, 0) puts the pivot at (290,
// 480), and the corner lies 0.25 * 80 and 0.75 * 40 before it, at (270, 450). On the large screen
// the canvas is 540 x 720 units, so the corner is at (270, 330), which scale 2 turns into (540,
// 660). Where the anchors are apart, sizeDelta is added to the span between them: 540 - 40 = 500
// for StretchedWithMargins.
INSTANTIATE_TEST_SUITE_P(
    Elements, RectPlacement,
    ::testing::Values(PlacementCase{"Default",
                                    {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}},
                                    {220, 430, 100, 100},
                                    {440, 620, 200, 200}},
                      PlacementCase{"TopLeftCorner",
                                    {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}},
                                    {10, 890, 100, 50},
                                    {20, 1300, 200, 100}},
                      PlacementCase{"BottomRightCorner",
                                    {{1, 0}, {1, 0}, {1, 0}, {-5, 5}, {60, 30}},
                                    {475, 5, 60, 30},
                                    {950, 10, 120, 60}},
                      PlacementCase{"StretchedWithMargins",
                                    {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}},
                                    {20, 20, 500, 920},
                                    {40, 40, 1000, 1360}},
                      PlacementCase{"BarAlongTheBottom",
                                    {{0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 80}},
                                    {0, 10, 540, 80},
                                    {0, 20, 1080, 160}},
                      PlacementCase{"OffCentrePivot",
                                    {{.5f, .5f}, {.5f, .5f}, {.25f, .75f}, {20, 0}, {80, 40}},
                                    {270, 450, 80, 40},
                                    {540, 660, 160, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectPlacement, NestedRectsResolveAgainstTheirParentsRect) {
  CanvasScene scene;
  RectTransform& panel = scene.Element("Panel");
  Apply(panel, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}});  // 20 px margins
  // A group without a RectTransform takes its parent's rect as it is.
  GameObject& group = scene.runtime.CreateObject("Group", &panel.transform());
  RectTransform& badge = scene.Element("Badge", &group.transform());
  // The panel covers (20, 20) to (520, 940), so the badge's top-right corner is at (510, 930) and
  // its rect starts at (460, 880).
  Apply(badge, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}});
  RectTransform& fill = scene.Element("Fill", &badge.transform());
  // With a sizeDelta of 0 the size is the anchor span alone: half of the badge's 50 in width, all
  // of it in height.
  Apply(fill, {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}});

  ExpectRect(badge.GetScreenRect(), {460, 880, 50, 50}, "badge in the top-right of the panel");
  ExpectRect(fill.GetScreenRect(), {460, 880, 25, 50}, "left half of the badge");
  ExpectRect(fill.rect(), {0, 0, 25, 50}, "local rect from the pivot");

  // The panel's pivot is at (270, 480). The badge's corner lies 190 right of it and 400 above;
  // halved, that is 95 and 200, which gives (365, 680).
  panel.transform().SetLocalScale(Vec3(0.5f));
  ExpectRect(badge.GetScreenRect(), {365, 680, 25, 25}, "scaled about the panel's pivot");
  group.transform().SetLocalPosition({-100, 0, 0});
  ExpectRect(badge.GetScreenRect(), {315, 680, 25, 25}, "the group moves the badge, scaled too");
}

TEST(RectPlacement, TurnedElementsContainPointsOfTheirTurnedShape) {
  CanvasScene scene;
  RectTransform& bar = scene.Element("Bar");
  // Centred on (270, 480), the bar spans x 170 to 370 and y 470 to 490. After the quarter turn it
  // spans x 260 to 280 and y 380 to 580, so the two probe points swap their answers.
  bar.sizeDelta = {200, 20};
  EXPECT_TRUE(bar.ContainsScreenPoint({270 + 90, 480}));
  EXPECT_FALSE(bar.ContainsScreenPoint({270, 480 + 50}));
  bar.transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_FALSE(bar.ContainsScreenPoint({270 + 90, 480}));
  EXPECT_TRUE(bar.ContainsScreenPoint({270, 480 + 50}));
  ExpectRect(bar.GetScreenRect(), {260, 380, 20, 200}, "bounds of the turned corners");
  // A scale of 0 cannot be inverted to bring a screen point into local space, so even the centre
  // has to count as outside.
  bar.transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(bar.ContainsScreenPoint({270, 480})) << "squashed flat, it holds no point";
}

TEST(AnchoredPosition, AndTheTransformsLocalPositionFollowEachOther) {
  CanvasScene scene;
  RectTransform& hand = scene.Element("Hand");
  Apply(hand, {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}});
  hand.SetAnchoredPosition3D({30, -40, 5});
  // Local positions are measured from the canvas's centre, where the top-left anchor point is
  // (-270, 480).
  EXPECT_EQ(hand.transform().localPosition(), Vec3(-270 + 30, 480 - 40, 5))
      << "the Transform sits at the anchors' point plus the anchored position";
  EXPECT_EQ(hand.anchoredPosition3D(), Vec3(30, -40, 5));

  hand.transform().SetLocalPosition({0, 0, 5});  // the tutorials move the hand like this
  // The same sum backwards: 0 - (-270) = 270 and 0 - 480 = -480.
  EXPECT_EQ(hand.anchoredPosition3D(), Vec3(270, -480, 5));
  ExpectRect(hand.GetScreenRect(), {270, 430, 100, 50}, "drawn where the Transform put it");

  // The field has no z, so the depth of 5 set through the Transform has to survive this write.
  hand.anchoredPosition = {10, -20};  // a plain write of the field
  ExpectRect(hand.GetScreenRect(), {10, 890, 100, 50}, "the Transform follows the field");
  EXPECT_EQ(hand.transform().localPosition(), Vec3(-260, 460, 5));
}

TEST(AnchoredPosition, StaysWhenTheScreenChangesSoCornersKeepTheirElements) {
  CanvasScene scene;
  RectTransform& corner = scene.Element("Corner");
  Apply(corner, {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}});
  ExpectRect(corner.GetScreenRect(), {10, 890, 100, 50}, "before");
  // The width is unchanged, so the scale stays 1 and the new y is 1200 - 20 - 50 = 1130.
  scene.runtime.set_screenSize({540, 1200});
  ExpectRect(corner.GetScreenRect(), {10, 1130, 100, 50}, "still 20 below the top");
  EXPECT_EQ(corner.anchoredPosition, Vec2(10, -20));
}

TEST(AnchoredPosition, WorksWithoutACanvas) {
  Runtime runtime;
  GameObject& panel = runtime.CreateObject("GamePanel");
  auto* slider =
      runtime.CreateObject("LevelSlider", &panel.transform()).AddComponent<RectTransform>();
  // The parent has no rect to anchor to, so the anchors add no offset and both positions are the
  // same.
  slider->SetAnchoredPosition3D({0, 150, 0});
  EXPECT_EQ(slider->anchoredPosition3D(), Vec3(0, 150, 0));
  EXPECT_EQ(slider->transform().localPosition(), Vec3(0, 150, 0));
}

}  // namespace
}  // namespace suntan
