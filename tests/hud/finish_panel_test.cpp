/*
 * Checks what the player sees when a level ends: which pages open, how the accuracy bar fills and
 * how the stars pop. Most tests build a HudScene, start it, set the accuracy rate and then raise
 * FinishLevel, in that order. They step the driver frame by frame and read the canvas and the
 * recorded events. The bar's fill is what pops the stars, so tests of the one also check the
 * other; the last test drives a single star directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hud/hud_scene.h"

namespace suntan::game::testing {
namespace {

constexpr float kFrame = 1.0f / 60;

// Reads whether the star's first child, its shine, is active. Reset leaves the shine on, so this
// tells that a star has popped at some time, not that it is done now; animDone tells that.
bool Popped(const int star) {
  return Canvas().stars[star]->transform().GetChild(0)->gameObject().activeSelf();
}

TEST(ShowFinishPanel, FailOpensTheFailPageInTheEventsFrameWithNoBarOrStars) {
  HudScene world;
  world.Start();
  Canvas().set_AccuracyRate(0);
  Events().FinishLevel(false);
  EXPECT_FALSE(HudScene::Shown(Canvas().gamePanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().finishPanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().failPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().winPanel));
  EXPECT_EQ(world.events.back(), "Fail 2");

  // Four seconds at 60 frames a second: longer than the one-second wait and the 1.67 s a full bar
  // takes on a win, so a bar or star started late by a fail would be caught.
  world.driver.Run(240);
  EXPECT_FALSE(HudScene::Shown(Canvas().accuracySliderGroup));
  EXPECT_FALSE(HudScene::Shown(Canvas().starGroup));
  EXPECT_EQ(Canvas().accuracySliderIMG->fillAmount, 0.25f) << "the bar is left as authored";
  EXPECT_EQ(Canvas().accuracySliderTMP->text, "authored");
  EXPECT_EQ(Canvas().levelCompletedTMP->text, "authored");
  EXPECT_EQ(HudScene::PoppedStars(), 0);
  EXPECT_EQ(world.events.size(), 2u) << "one Start, one Fail";
}

TEST(ShowFinishPanel, WinOpensTheWinPageAfterOneSecond) {
  HudScene world(/*firstLevel=*/true);
  world.Start();
  Canvas().set_AccuracyRate(100);
  Events().FinishLevel(true);
  const float finishedAt = world.Now();
  // Unlike a fail, a win leaves the game panel up in the event's own frame.
  EXPECT_TRUE(HudScene::Shown(Canvas().gamePanel));
  world.driver.RunUntil([] { return HudScene::Shown(Canvas().winPanel); }, 120);
  // The page can only appear on a frame boundary, hence the tolerance of one frame.
  EXPECT_NEAR(world.Now() - finishedAt, 1, kFrame + 1e-4f);
  EXPECT_FALSE(HudScene::Shown(Canvas().gamePanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().finishPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().failPanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().accuracySliderGroup));
  EXPECT_TRUE(HudScene::Shown(Canvas().starGroup));
  EXPECT_EQ(Canvas().levelCompletedTMP->text, "Level 1");
  EXPECT_EQ(world.events.back(), "Complete 1");
}

struct Rate {
  float percent;
  int stars;
  const char* text;
};

// At 20 frames a second the bar steps by 0.03, so a step can jump a star's
// threshold that the rate itself does not reach.
TEST(StartSliderAndStarAnimation, BarFillsAtPointSixASecondAndPopsTheStarsItPasses) {
  constexpr float kStep = 0.05f;
  const Rate cases[] = {
      {100, 3, "100%"},
      {50, 2, "50%"},
      {79, 3, "79%"},  // 0.78, then 0.81: the third star pops, the text ends at 79 %
  };
  for (const Rate& c : cases) {
    SCOPED_TRACE(c.text);
    HudScene world;
    world.driver.set_timeStep(kStep);
    world.Start();
    Canvas().set_AccuracyRate(c.percent);
    Events().FinishLevel(true);
    world.driver.RunUntil([] { return HudScene::Shown(Canvas().winPanel); }, 120);
    const float shownAt = world.Now() - kStep;  // the bar took its first step in that frame
    const float rate = c.percent / 100;
    world.driver.RunUntil([&] { return Canvas().accuracySliderIMG->fillAmount >= rate; }, 300);
    EXPECT_NEAR(world.Now() - shownAt, rate / 0.6f, kStep + 1e-4f);
    // The last step overshoots: a rate of 0.5 is passed at 17 x 0.03 = 0.51. One more frame brings
    // the fill back to the rate, which is why the exact comparison waits for it.
    world.driver.RunFrame();
    EXPECT_EQ(Canvas().accuracySliderIMG->fillAmount, rate) << "then set to the rate itself";
    EXPECT_EQ(Canvas().accuracySliderTMP->text, c.text);
    world.driver.Run(60);  // the pops play out
    EXPECT_EQ(HudScene::PoppedStars(), c.stars);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Canvas().stars[i]->animDone, i < c.stars) << i;
  }
}

TEST(StartSliderAndStarAnimation, StartsFromAnEmptyBar) {
  HudScene world;
  world.Start();
  Canvas().set_AccuracyRate(50);
  // Starting the routine directly skips the win delay. No frame runs before the checks, so the
  // first step, 0.6 / 60 = 0.01, is taken inside this call; from the authored 0.25 it would read
  // 0.26.
  Canvas().StartRoutine(Canvas().StartSliderAndStarAnimation());
  EXPECT_NEAR(Canvas().accuracySliderIMG->fillAmount, 0.6f * kFrame, 1e-5f)
      << "from 0, not from the authored fill";
  EXPECT_TRUE(Popped(0)) << "the first star pops as soon as the bar is above 0";
  EXPECT_FALSE(Popped(1));
}

TEST(StartSliderAndStarAnimation, ARateAboveAFullBarEnds) {
  HudScene world;
  world.Start();
  // A rate of 2.5 lies beyond a full bar, so a loop waiting for the fill to reach it might never
  // end. The 300-frame limit turns that into a failure instead of a hang.
  Canvas().set_AccuracyRate(250);
  const RoutineHandle bar = Canvas().StartRoutine(Canvas().StartSliderAndStarAnimation());
  world.driver.RunUntil([&] { return !bar.running(); }, 300);
  EXPECT_FALSE(bar.running());
  EXPECT_EQ(Canvas().accuracySliderIMG->fillAmount, 1);
  EXPECT_EQ(Canvas().accuracySliderTMP->text, "100%");
}

struct Groups {
  bool hasAccuracySlider, hasStars;
  // The expected outcome, not a setting: true when at least one of the two flags is set.
  bool barMoves;
};

TEST(ShowFinishPanel, TheGroupFlagsChooseWhatShowsButTheBarStillDrivesTheStars) {
  const Groups cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
  for (const Groups& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hasAccuracySlider << c.hasStars);
    HudScene world;
    world.Start();
    Canvas().hasAccuracySlider = c.hasAccuracySlider;
    Canvas().hasStars = c.hasStars;
    Canvas().set_AccuracyRate(100);
    Events().FinishLevel(true);
    // One second is 60 frames; the extra one absorbs rounding in the summed time.
    world.driver.Run(61);
    EXPECT_TRUE(HudScene::Shown(Canvas().winPanel));
    EXPECT_EQ(Canvas().levelCompletedTMP->text, "Level 2");
    EXPECT_EQ(HudScene::Shown(Canvas().accuracySliderGroup), c.hasAccuracySlider);
    EXPECT_EQ(HudScene::Shown(Canvas().starGroup), c.hasStars);
    world.driver.Run(180);
    EXPECT_EQ(Canvas().accuracySliderIMG->fillAmount, c.barMoves ? 1 : 0.25f);
    // All three stars pop even when their group is hidden, because the bar moves for either flag.
    EXPECT_EQ(HudScene::PoppedStars(), c.barMoves ? 3 : 0);
  }
}

TEST(Star, PopsOnceGrowingByAThirdAndEasingBack) {
  HudScene world;
  world.Start();
  // No level finishes here, so the test itself opens the pages a win would show.
  for (const Ref<GameObject>& page : {Canvas().finishPanel, Canvas().winPanel, Canvas().starGroup})
    page->SetActive(true);
  Star& star = *Canvas().stars[1];
  // A start other than 1 shows that the pop returns to the star's own scale.
  star.transform().SetLocalScale(Vec3(2));
  world.driver.RunFrame();
  star.StarAnim();
  EXPECT_TRUE(Popped(1));
  float largest = 0;
  world.driver.RunUntil(
      [&] {
        // The peak exists only in mid-animation, so it is gathered each time the condition is
        // checked.
        largest = std::max(largest, star.transform().localScale().x);
        return star.transform().localScale() == Vec3(2);
      },
      300);
  // The peak is 0.3 above the starting 2; multiplying by 1.3 would give 2.6 and fail.
  EXPECT_NEAR(largest, 2.3f, 0.01f);
  EXPECT_EQ(star.transform().localScale(), Vec3(2)) << "snaps back to where it started";

  star.StarAnim();
  world.driver.RunFrame();
  EXPECT_EQ(star.transform().localScale(), Vec3(2)) << "a second request does nothing";

  // Reset clears animDone, which lets the next request play again.
  star.Reset();
  EXPECT_EQ(star.gameObject().GetComponent<Image>()->color, Color::White());
  EXPECT_FALSE(star.animDone);
  EXPECT_TRUE(Popped(1)) << "the shine stays shown";
  star.StarAnim();
  world.driver.RunFrame();
  EXPECT_GT(star.transform().localScale().x, 2) << "pops again";
}

}  // namespace
}  // namespace suntan::game::testing
