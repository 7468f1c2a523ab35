/*
 * Checks a label that drifts from its resting place while its alpha rises to 1. The scene is built
 * with the label hidden, runs one frame and then shows it, so enabling the FadingText is what
 * starts the animation. Tests then run a number of frames at 60 a second and compare place and
 * alpha with the linear course. Hiding or stopping must put the label back, and showing it again
 * must replay the whole drift.
 */
#include <gtest/gtest.h>

#include "hud/fading_text.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan::game::testing {
namespace {

constexpr Vec2 kRest{20, 100};
constexpr Color kInk{0.2f, 0.4f, 0.6f, 1};

// The defaults drift 40 up in one second, from half alpha to full.
struct Settings {
  Vec2 changeAmount{0, 40};
  float seconds = 1;
  float colorStartAlpha = 0.5f;
  bool startOnEnable = true;
};

// A canvas with one label carrying a FadingText, shown after a first frame
// (as in play, where labels are shown by a frame's work) or left hidden.
struct LabelScene {
  explicit LabelScene(const Settings& settings, const bool shown = true) : driver(runtime) {
    runtime.BuildScene([&] {
      GameObject& canvas = runtime.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      GameObject& object = runtime.CreateObject("Label", &canvas.transform());
      rect = object.AddComponent<RectTransform>();
      rect->anchoredPosition = kRest;
      label = object.AddComponent<TextLabel>();
      label->color = kInk;
      FadingText* text = object.AddComponent<FadingText>();
      text->changeAmount = settings.changeAmount;
      text->seconds = settings.seconds;
      text->colorStartAlpha = settings.colorStartAlpha;
      text->startOnEnable = settings.startOnEnable;
      fading = text;
      // Hidden while it is built, so the fields above are set before the component is first
      // enabled.
      object.SetActive(false);
    });
    driver.RunFrame();
    Show(shown);
  }

  Vec2 At() const { return Vec2(rect->anchoredPosition3D()); }
  float Alpha() const { return label->color.a; }
  void Show(const bool shown) { label->gameObject().SetActive(shown); }

  Runtime runtime;
  HeadlessDriver driver;
  Ref<RectTransform> rect;
  Ref<TextLabel> label;
  Ref<FadingText> fading;
};

TEST(FadingText, DriftsAndFadesInLinearlyOverItsSeconds) {
  // No frame has run since the label was shown, so the checks below see what enabling alone did.
  LabelScene scene({});
  EXPECT_EQ(scene.At(), kRest) << "the first frame shows the resting place";
  EXPECT_EQ(scene.Alpha(), 0.5f);
  EXPECT_EQ(scene.label->color.r, kInk.r);
  scene.driver.Run(30);
  // 30 of 60 frames is half way: 100 + 40 * 0.5 = 120, and alpha 0.5 + 0.5 * 0.5 = 0.75.
  EXPECT_NEAR(scene.At().y, 120, 0.01f);
  EXPECT_NEAR(scene.Alpha(), 0.75f, 0.001f);
  EXPECT_EQ(scene.At().x, kRest.x);
  // 61 frames in all, one more than the second needs, so rounding in the summed frame times cannot
  // leave the drift short.
  scene.driver.Run(31);
  EXPECT_EQ(scene.At(), kRest + Vec2(0, 40));
  EXPECT_EQ(scene.Alpha(), 1);
  scene.driver.Run(60);
  EXPECT_EQ(scene.At(), kRest + Vec2(0, 40)) << "it plays once";
  EXPECT_TRUE(scene.fading->isAnimationRunning) << "and stays marked until stopped";
}

TEST(FadingText, ZeroSecondsJumpsToTheEndAtTheFirstStep) {
  Settings settings;
  settings.seconds = 0;
  LabelScene scene(settings);
  // Already at the end with no frame run since the label was shown: the first step is taken while
  // it is being enabled.
  EXPECT_EQ(scene.At(), kRest + Vec2(0, 40));
  EXPECT_EQ(scene.Alpha(), 1);
}

TEST(FadingText, WithoutAnOffsetItOnlyFades) {
  Settings settings;
  settings.changeAmount = Vec2(0);
  settings.colorStartAlpha = 0;
  LabelScene scene(settings);
  // A quarter of the second, so alpha has gone from 0 to 0.25.
  scene.driver.Run(15);
  EXPECT_EQ(scene.At(), kRest);
  EXPECT_NEAR(scene.Alpha(), 0.25f, 0.001f);
}

TEST(FadingText, HiddenHalfwayGoesBackAndShownAgainReplaysTheWholeDrift) {
  LabelScene scene({});
  scene.driver.Run(30);
  scene.Show(false);
  EXPECT_EQ(scene.At(), kRest);
  // Back to the start alpha of 0.5, not to the 1 the label was authored with.
  EXPECT_EQ(scene.Alpha(), 0.5f);
  EXPECT_FALSE(scene.fading->isAnimationRunning);

  scene.Show(true);
  EXPECT_EQ(scene.At(), kRest);
  scene.driver.Run(30);
  EXPECT_NEAR(scene.At().y, 120, 0.01f) << "from the resting place, not from where it was hidden";
  scene.driver.Run(31);
  EXPECT_EQ(scene.At(), kRest + Vec2(0, 40));
}

TEST(FadingText, WithoutStartOnEnableItRestsUntilAsked) {
  Settings settings;
  settings.startOnEnable = false;
  LabelScene scene(settings);
  scene.driver.Run(30);
  EXPECT_EQ(scene.At(), kRest);
  // The start alpha is applied even though no animation has begun.
  EXPECT_EQ(scene.Alpha(), 0.5f);

  // Moved after the resting place was taken at the first show, so this spot must not become the
  // new one.
  scene.rect->SetAnchoredPosition(Vec2(5, 5));
  scene.Show(false);
  EXPECT_EQ(scene.At(), Vec2(5, 5)) << "hiding with no animation started changes nothing";
  scene.Show(true);

  scene.fading->StartButtonAnimation();
  EXPECT_TRUE(scene.fading->isAnimationRunning);
  scene.driver.Run(61);
  // The drift ends at (20, 140), 40 above the resting place, and not 40 above (5, 5).
  EXPECT_EQ(scene.At(), kRest + Vec2(0, 40));
  scene.fading->StopButtonAnimation();
  EXPECT_EQ(scene.At(), kRest);
  EXPECT_EQ(scene.Alpha(), 0.5f);
}

TEST(FadingText, TakesItsRestingPlaceWhenFirstShown) {
  LabelScene scene({}, /*shown=*/false);
  // Moved while still hidden, before a resting place is taken, so the drift starts at 300 and ends
  // at 340.
  scene.rect->SetAnchoredPosition(Vec2(0, 300));
  scene.Show(true);
  scene.driver.Run(61);
  EXPECT_EQ(scene.At(), Vec2(0, 340));
}

}  // namespace
}  // namespace suntan::game::testing
