/*
 * Checks the list of UI draws built from a scene: which elements appear, in what order, and with
 * what rectangle, colour, fill, texture part and text settings. Each test places elements on a
 * canvas, has a fresh list built and picks images or texts out of it by type. Framebuffers larger
 * than the screen show how layout units become pixels.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/render/scene_draw.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_system.h"

namespace suntan {
namespace {

// Allows a thousandth of a pixel for float rounding. The name in `what` tells the rectangles apart
// when one fails.
void ExpectRect(const ScreenRect& actual, const ScreenRect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << " x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << " y";
  EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what << " width";
  EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what << " height";
}

struct UiScene {
  UiScene() { canvas = runtime.CreateObject("Canvas").AddComponent<Canvas>(); }

  // Without a parent the element goes straight under the canvas. The untouched anchors and pivot
  // centre it, so a 100 x 100 element starts at x (540 - 100) / 2 = 220 and y (960 - 100) / 2 =
  // 430.
  GameObject& Element(const std::string& name, GameObject* parent = nullptr,
                      const Vec2 size = {100, 100}) {
    GameObject& object =
        runtime.CreateObject(name, parent ? &parent->transform() : &canvas->transform());
    object.AddComponent<RectTransform>()->sizeDelta = size;
    return object;
  }
  Image& AddImage(const std::string& name, GameObject* parent = nullptr) {
    return *Element(name, parent).AddComponent<Image>();
  }
  // The list is built anew on each call, so a test can change a component and look again without
  // running a frame.
  std::vector<UiDraw> Draws(const Vec2 framebuffer = {540, 960}) {
    return BuildDrawList(runtime, framebuffer).ui;
  }

  Runtime runtime;  // screen 540 x 960, the reference size
  Canvas* canvas = nullptr;
};

// Each image is told apart by its red channel.
std::vector<float> Reds(const std::vector<UiDraw>& draws) {
  // Text draws are passed over, since get_if gives null for them.
  std::vector<float> reds;
  for (const UiDraw& draw : draws)
    if (const auto* image = std::get_if<UiImage>(&draw)) reds.push_back(image->color.r);
  return reds;
}

TEST(UiDraws, FollowTheHierarchyAndSkipWhatIsHiddenOrSwitchedOff) {
  UiScene scene;
  // Red 0.9 marks what must not be drawn. The other values rise in the expected drawing order, so
  // a right result reads as a sorted list.
  auto tinted = [&](const std::string& name, const float red, GameObject* parent = nullptr) {
    Image& image = scene.AddImage(name, parent);
    image.color = {red, 1, 1, 1};
    return &image.gameObject();
  };
  GameObject* background = tinted("Background", 0.1f);
  tinted("Frame", 0.2f, background);
  GameObject* panel = tinted("HiddenPanel", 0.9f);
  tinted("InHiddenPanel", 0.9f, panel);
  panel->SetActive(false);
  // An object without a rectangle draws nothing itself but must not cut off the images below it.
  GameObject& row = scene.runtime.CreateObject("Row", &scene.canvas->transform());  // no rect
  tinted("InRow", 0.3f, &row);
  tinted("SwitchedOff", 0.9f)->GetComponent<Image>()->set_enabled(false);
  GameObject* nested = tinted("NestedCanvas", 0.9f);
  // Switching off a nested canvas hides its children and also the image on its own object,
  // although those images are enabled and the outer canvas is on.
  nested->AddComponent<Canvas>()->set_enabled(false);
  tinted("InNestedCanvas", 0.9f, nested);
  tinted("Last", 0.4f);

  Canvas* top = scene.runtime.CreateObject("TopCanvas").AddComponent<Canvas>();
  top->sortingOrder = 1;
  tinted("Popup", 0.6f, &top->gameObject());
  Canvas* below = scene.runtime.CreateObject("LowerCanvas").AddComponent<Canvas>();
  // Sorting order outranks creation order: this canvas is made last, yet it is drawn before the
  // main one, while the canvas of order 1 is drawn after it.
  below->sortingOrder = -1;
  tinted("Shadow", 0.05f, &below->gameObject());

  EXPECT_EQ(Reds(scene.Draws()), (std::vector<float>{0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f}));

  top->set_enabled(false);
  EXPECT_EQ(Reds(scene.Draws()), (std::vector<float>{0.05f, 0.1f, 0.2f, 0.3f, 0.4f}));
}

struct FillCase {
  FillMethod method;
  float amount;
  float shown;
};

TEST(UiDraws, ImagesShowTheirFillFromTheLeft) {
  UiScene scene;
  Image& bar = scene.AddImage("Bar");
  // The amounts are written to the field directly, past the setter, so building the draws has to
  // clamp them: 1.5 shows as 1 and -1 as 0. With FillMethod::None the amount is ignored and the
  // whole image shows.
  for (const FillCase c :
       {FillCase{FillMethod::Horizontal, 0.3f, 0.3f}, FillCase{FillMethod::Horizontal, 0, 0},
        FillCase{FillMethod::Horizontal, 1.5f, 1}, FillCase{FillMethod::Horizontal, -1, 0},
        FillCase{FillMethod::None, 0.3f, 1}}) {
    bar.fillMethod = c.method;
    bar.fillAmount = c.amount;
    const std::vector<UiDraw> draws = scene.Draws();
    // Holds for an amount of 0 too: the image stays in the list with nothing of it shown.
    ASSERT_EQ(draws.size(), 1u);
    const UiImage& image = std::get<UiImage>(draws[0]);
    EXPECT_FLOAT_EQ(image.fillAmount, c.shown) << c.amount;
    ExpectRect(image.rect, {220, 430, 100, 100}, "the rect itself does not shrink");
  }
  bar.set_fillAmount(7);
  EXPECT_EQ(bar.fillAmount, 1) << "the setter holds the amount to 0..1";
}

TEST(UiDraws, ImagesCarryTheirSpritesPartOfTheTexture) {
  UiScene scene;
  Image& icon = scene.AddImage("Icon");
  icon.color = {1, 0.5f, 0.5f, 0.8f};
  auto texture = std::make_shared<Texture>(64, 32);
  // The sprite's part of the 64 x 32 texture becomes fractions: x 16 / 64 = 0.25, y 8 / 32 = 0.25,
  // width 32 / 64 = 0.5 and height 16 / 32 = 0.5.
  icon.SetSprite(std::make_shared<Sprite>(Sprite{"star", texture, {16, 8, 32, 16}}));
  // Copied by value because the list is a temporary that is gone after this statement.
  const UiImage image = std::get<UiImage>(scene.Draws().at(0));
  EXPECT_EQ(image.texture, texture);
  EXPECT_FLOAT_EQ(image.uv.x, 0.25f);
  EXPECT_FLOAT_EQ(image.uv.y, 0.25f);
  EXPECT_FLOAT_EQ(image.uv.width, 0.5f);
  EXPECT_FLOAT_EQ(image.uv.height, 0.5f);
  EXPECT_EQ(image.color, (Color{1, 0.5f, 0.5f, 0.8f}));

  icon.sprite.reset();
  EXPECT_EQ(std::get<UiImage>(scene.Draws().at(0)).texture, nullptr) << "a plain colour";
}

TEST(UiDraws, ArePlacedInFramebufferPixelsWithTheirTurnAndPivot) {
  UiScene scene;
  Image& needle = scene.AddImage("Needle");
  needle.transform().SetLocalEulerAngles({0, 0, 30});
  RectTransform* rect = needle.gameObject().GetComponent<RectTransform>();
  // The pivot is the middle of the bottom edge. It sits at the screen's centre, so the needle
  // extends upwards from there and turns about that point.
  rect->pivot = {0.5f, 0};
  rect->sizeDelta = {20, 200};
  const UiImage image = std::get<UiImage>(scene.Draws({1080, 1920}).at(0));
  // The framebuffer is twice the screen, so 20 x 200 units become 40 x 400 pixels and the pivot
  // lands on (540, 960). The rectangle is the unturned one; the rotation travels separately.
  ExpectRect(image.rect, {540 - 20, 960, 40, 400}, "twice the screen, twice the pixels");
  EXPECT_EQ(image.pivot, Vec2(0.5f, 0));
  // Only the size of the angle is checked, which leaves the direction of turn open.
  EXPECT_NEAR(std::abs(image.rotation), 30, 1e-3f);
}

TEST(UiDraws, LabelsBecomeTextInTheirRect) {
  UiScene scene;
  auto font = std::make_shared<Font>();
  // Set on the runtime, this font serves labels that have none of their own.
  SetDefaultFont(scene.runtime, font);
  GameObject& object = scene.Element("Label", nullptr, {300, 60});
  auto* label = object.AddComponent<TextLabel>();
  label->text = "Level 3";
  label->fontSize = 40;
  label->color = {0, 0, 0, 1};
  label->alignment = TextAlignment::LowerRight;
  const UiText text = std::get<UiText>(scene.Draws({1080, 1920}).at(0));
  EXPECT_EQ(text.text, "Level 3");
  EXPECT_EQ(text.font, font) << "no font of its own: the default one";
  // The font size scales like the rectangle: 40 units at two pixels each give 80.
  EXPECT_FLOAT_EQ(text.pixelSize, 80);
  EXPECT_EQ(text.color, (Color{0, 0, 0, 1}));
  ExpectRect(text.rect, {240, 900, 600, 120}, "rect");
  EXPECT_EQ(text.align, TextAlign::Right);
  EXPECT_EQ(text.verticalAlign, TextVerticalAlign::Bottom);

  struct Case {
    TextAlignment alignment;
    TextAlign horizontal;
    TextVerticalAlign vertical;
  };
  // Each alignment splits into a horizontal and a vertical half, so MiddleRight gives Right and
  // Middle. With LowerRight above, both halves are seen in three settings.
  for (const Case c :
       {Case{TextAlignment::UpperLeft, TextAlign::Left, TextVerticalAlign::Top},
        Case{TextAlignment::UpperCenter, TextAlign::Center, TextVerticalAlign::Top},
        Case{TextAlignment::MiddleRight, TextAlign::Right, TextVerticalAlign::Middle},
        Case{TextAlignment::MiddleCenter, TextAlign::Center, TextVerticalAlign::Middle},
        Case{TextAlignment::LowerLeft, TextAlign::Left, TextVerticalAlign::Bottom}}) {
    label->alignment = c.alignment;
    const UiText t = std::get<UiText>(scene.Draws().at(0));
    EXPECT_EQ(t.align, c.horizontal) << static_cast<int>(c.alignment);
    EXPECT_EQ(t.verticalAlign, c.vertical) << static_cast<int>(c.alignment);
  }

  auto own = std::make_shared<Font>();
  label->font = own;
  EXPECT_EQ(std::get<UiText>(scene.Draws().at(0)).font, own);
  label->text.clear();
  EXPECT_TRUE(scene.Draws().empty()) << "an empty label draws nothing";
}

TEST(UiDraws, ScaleWithTheCanvasOnAnotherScreen) {
  UiScene scene;
  scene.runtime.set_screenSize({1080, 1440});
  // A value of 1 follows the height alone, 1440 / 960 = 1.5; the width would have given 1080 / 540
  // = 2.
  scene.canvas->matchWidthOrHeight = 1;  // scale 1.5, the canvas is 720 x 960 units
  GameObject& object = scene.Element("Label", nullptr, {100, 40});
  RectTransform* rect = object.GetComponent<RectTransform>();
  // Anchors and pivot at (1, 1) pin the label's top-right corner to the canvas's. Its 100 x 40
  // units become 150 x 60 pixels that end exactly at (1080, 1440), and the font size of 20 becomes
  // 30.
  rect->anchorMin = rect->anchorMax = {1, 1};
  rect->pivot = {1, 1};
  auto* label = object.AddComponent<TextLabel>();
  label->text = "99";
  label->fontSize = 20;
  const UiText text = std::get<UiText>(scene.Draws({1080, 1440}).at(0));
  EXPECT_FLOAT_EQ(text.pixelSize, 30);
  ExpectRect(text.rect, {1080 - 150, 1440 - 60, 150, 60}, "in the top-right corner");
}

}  // namespace
}  // namespace suntan
