/*
 * Checks the tutorials from the event that raises them to the panels, the moving hand, the stored
 * flags and the game state they change. A test raises a type through Events(), steps the world,
 * and reads the hand and the panels through HudScene. Swipe types keep the hand hidden for a wait
 * and then repeat one path until they are stopped, while tap types watch for a press that starts
 * the level again. Raising the type that is already current does nothing, so some tests first set
 * it to None. Times are compared to within about a frame, because the routines advance once per
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hud/hud_scene.h"

namespace suntan::game::testing {
namespace {

// The length of one step in seconds. It turns speeds into distances, as in 350 / 60 = 5.83 a
// frame, and is the allowance for measured times.
constexpr float kFrame = 1.0f / 60;

// Raises a tutorial from its first per-frame step, as the game's own
// components do, so that the pointer of that frame is already sampled.
class RaisesTutorialInUpdate : public Component {
 public:
  // Set by the test after AddComponent and before the next frame, when Update first reads it.
  TutorialTypes type = TutorialTypes::Endless;
  bool raised = false;
  void Update() override {
    if (raised) return;
    // Set before the event is raised, so the tutorial is started once however many frames follow.
    raised = true;
    Events().StartTutorial(type);
  }
};

// Counts the log lines that equal the text exactly; each comparison adds 0 or 1.
int LinesOf(const HudScene& world, const std::string& line) {
  int count = 0;
  for (const auto& l : world.log) count += l == line;
  return count;
}

// Runs until the hand shows; gives the seconds it stayed hidden.
float HiddenFor(HudScene& world) {
  // The hand is hidden by a scale of zero and not by its active flag, so the scale is what to wait
  // for. The limit of 200 frames is about 3.3 seconds, well above the longest wait of 1.5, so a
  // hand that never shows gives a time that fails the caller's check.
  const float from = world.Now();
  world.driver.RunUntil([] { return HudScene::Hand().localScale() == Vec3(1); }, 200);
  return world.Now() - from;
}

TEST(StartTutorial, FreshSaveShowsTheSwimSuitTutorialAtLoad) {
  HudScene world(/*firstLevel=*/true);
  world.Start();
  EXPECT_EQ(State().currentTutorialType, TutorialTypes::SwipeSwimSuit);
  EXPECT_TRUE(HudScene::Shown(Canvas().tutorialPanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().swipeTutorialPanel));
  EXPECT_EQ(world.store().GetInt("SwipeSwimSuit"), 1);
  // The flags are reset before the tutorial marks its own, so the others stay at 0.
  EXPECT_EQ(world.store().GetInt("DragStencil"), 0);
  EXPECT_TRUE(Canvas().swipeMoveHandIcon.running());
  // The hand is still in its opening wait, although its routine is already running.
  EXPECT_EQ(HudScene::Hand().localScale(), Vec3(0));
}

TEST(StartTutorial, TheCurrentTypeAgainChangesNothing) {
  HudScene world;
  world.Start();
  Events().StartTutorial(TutorialTypes::DragStencil);
  // From here to the flag below, the traces of the first start are undone by hand. StopTutorial
  // leaves the current type as it is, so the second start meets the same type, and anything it did
  // would show up in one of these places.
  Canvas().StopTutorial();
  Canvas().tutorialPanel->SetActive(false);
  Canvas().finishPanel->SetActive(true);
  world.store().SetInt("DragStencil", 0);

  Events().StartTutorial(TutorialTypes::DragStencil);
  EXPECT_FALSE(HudScene::Shown(Canvas().tutorialPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().swipeTutorialPanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().finishPanel));
  EXPECT_EQ(world.store().GetInt("DragStencil"), 0);
  EXPECT_FALSE(Canvas().swipeMoveHandIcon.running());
}

TEST(StartTutorial, VideoRecordingShowsNone) {
  HudScene world(/*firstLevel=*/true);
  // The steps of Start are done by hand, because the recording flag must be set before the first
  // frame, in which the level raises its tutorial.
  world.LoadGame();
  world.AddTutorialOverlay();
  Canvas().isVideoRecord = true;
  world.driver.RunFrame();  // the level set-up asks for the swimsuit tutorial
  for (const TutorialTypes type :
       {TutorialTypes::Horizontal, TutorialTypes::DragSunCream, TutorialTypes::None})
    Events().StartTutorial(type);
  // Endless is the type from before the first request, so none of the refused types was recorded.
  EXPECT_EQ(State().currentTutorialType, TutorialTypes::Endless);
  EXPECT_FALSE(HudScene::Shown(Canvas().tutorialPanel));
  EXPECT_NE(world.store().GetInt("SwipeSwimSuit"), 1);
  EXPECT_FALSE(Canvas().swipeMoveHandIcon.running());
  EXPECT_FALSE(Canvas().horizontalMoveHandIcon.running());
}

TEST(StartTutorial, ATutorialHidesTheFinishPanel) {
  HudScene world;
  world.Start();
  // The pages are turned on by hand so that there is something for the tutorial to hide.
  for (const Ref<GameObject>& page : {Canvas().finishPanel, Canvas().winPanel, Canvas().failPanel})
    page->SetActive(true);
  Events().StartTutorial(TutorialTypes::None);
  EXPECT_FALSE(HudScene::Shown(Canvas().finishPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().winPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().failPanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().tutorialPanel)) << "None leaves the container shown";
  EXPECT_EQ(LinesOf(world, "There is not a such tutorial type"), 0);
}

TEST(StartTutorial, ATypeOutsideTheListIsRecordedThenLogged) {
  HudScene world;
  world.Start();
  // A value without a name in the enum, as a cast from a number can produce.
  const auto unknown = static_cast<TutorialTypes>(9);
  Events().StartTutorial(unknown);
  EXPECT_EQ(State().currentTutorialType, unknown);
  EXPECT_TRUE(HudScene::Shown(Canvas().tutorialPanel));
  EXPECT_EQ(LinesOf(world, "There is not a such tutorial type"), 1);
  Canvas().StopTutorial();
  // Stopping looks at the recorded type again, so the unknown value is logged a second time.
  EXPECT_EQ(LinesOf(world, "There is not a such tutorial type"), 2);
}

// What one swipe tutorial should do: the seconds its hand stays hidden, the two ends of its path
// in local positions, and its speed in units a second.
struct SwipeHand {
  TutorialTypes type;
  float hiddenFor;
  Vec2 from, to;
  float speed;
};

TEST(SwipeMoveHandIcon, HiddenForItsWaitThenOneStepPastItsStart) {
  const SwipeHand cases[] = {
      {TutorialTypes::SwipeSwimSuit, 0.5f, {-50, 100}, {-50, -400}, 350},
      {TutorialTypes::DragStencil, 1.5f, {-50, -500}, {-50, 100}, 350},
      {TutorialTypes::DragSunCream, 1.5f, {150, -350}, {-200, 0}, 250},
      {TutorialTypes::SwipeStencil, 1.5f, {-180, 100}, {150, 100}, 350},
  };
  for (const SwipeHand& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Each case gets its own world. The sun cream tutorial leaves its slower speed behind, and in
    // a shared world the SwipeStencil case would run at 250 instead of 350.
    HudScene world;
    world.Start();
    // A position off all the paths, with a depth of its own: x and y must be replaced, and z must
    // stay 3.
    HudScene::Hand().SetLocalPosition(Vec3(7, 7, 3));
    Events().StartTutorial(c.type);
    EXPECT_EQ(HudScene::Hand().localScale(), Vec3(0));
    EXPECT_TRUE(HudScene::Shown(Canvas().swipeTutorialPanel));
    const char* flag = c.type == TutorialTypes::SwipeSwimSuit  ? "SwipeSwimSuit"
                       : c.type == TutorialTypes::DragStencil  ? "DragStencil"
                       : c.type == TutorialTypes::DragSunCream ? "DragSunCream"
                                                               : "SwipeStencil";
    EXPECT_EQ(world.store().GetInt(flag), 1);

    EXPECT_NEAR(HiddenFor(world), c.hiddenFor, kFrame + 1e-4f);
    // The hand already takes a step in the frame it appears, on both axes by the same amount. At
    // 350 a second the swimsuit hand is first seen at (-50, 94.17), and at 250 the cream hand at
    // (145.83, -345.83).
    const float step = kFrame * c.speed;
    const Vec2 expected(MoveTowards(c.from.x, c.to.x, step), MoveTowards(c.from.y, c.to.y, step));
    EXPECT_NEAR(HudScene::HandAt().x, expected.x, 1e-3f);
    EXPECT_NEAR(HudScene::HandAt().y, expected.y, 1e-3f);
    EXPECT_EQ(HudScene::Hand().localPosition().z, 3) << "the hand keeps its depth";
  }
}

TEST(SwipeMoveHandIcon, SwimSuitPassTakesAboutOnePointFourThreeSecondsAndRepeats) {
  HudScene world;
  world.Start();
  Events().StartTutorial(TutorialTypes::SwipeSwimSuit);
  HiddenFor(world);
  // HiddenFor returns after that frame, so one frame is taken off to get the time at which the
  // movement began.
  const float shownAt = world.Now() - kFrame;  // the first step was taken in that frame
  world.driver.RunUntil([] { return HudScene::HandAt() == Vec2(-50, -400); }, 200);
  // The path is 500 long, which takes 500 / 350 = 1.43 seconds or 86 frames.
  EXPECT_NEAR(world.Now() - shownAt, 500.0f / 350, kFrame + 1e-4f);
  world.driver.RunFrame();
  // The frame after the end is spent on the jump alone. The next step down, to 94.17, comes one
  // frame later.
  EXPECT_EQ(HudScene::HandAt(), Vec2(-50, 100)) << "jumps back to its start";
  world.driver.RunFrame();
  EXPECT_NEAR(HudScene::HandAt().y, 100 - 350 * kFrame, 1e-3f) << "and goes again";
  world.driver.RunUntil([] { return HudScene::HandAt() == Vec2(-50, -400); }, 200);
  world.driver.RunFrame();
  EXPECT_EQ(HudScene::HandAt(), Vec2(-50, 100)) << "until it is stopped";
}

TEST(SwipeMoveHandIcon, SunCreamHandGoesDiagonallyAtTwoFiftyAndLaterHandsKeepThatSpeed) {
  HudScene world;
  world.Start();
  Events().StartTutorial(TutorialTypes::DragSunCream);
  EXPECT_EQ(Canvas().swipeAnimSpeed, 250);
  HiddenFor(world);
  const float shownAt = world.Now() - kFrame;
  world.driver.RunUntil(
      [] {
        const Vec2 at = HudScene::HandAt();
        // x falls from 150 while y rises from -350 by the same amount. At (100, -300), for
        // example, both sides are -50.
        EXPECT_NEAR(at.x - 150, -(at.y + 350), 1e-3f) << "on the diagonal";
        return at == Vec2(-200, 0);
      },
      200);
  // Both axes cover 350 at 250 a second, which gives 1.4 seconds.
  EXPECT_NEAR(world.Now() - shownAt, 1.4f, kFrame + 1e-4f);

  Events().StartTutorial(TutorialTypes::SwipeStencil);
  HiddenFor(world);
  // The first step is 4.17 long and not 5.83, because the speed set for the cream is still in
  // place.
  EXPECT_NEAR(HudScene::HandAt().x, -180 + 250 * kFrame, 1e-3f);
}

TEST(SwipeMoveHandIcon, ANewSwipeTutorialReplacesTheRunningHand) {
  HudScene world;
  world.Start();
  Events().StartTutorial(TutorialTypes::SwipeSwimSuit);
  // A copy of the handle, kept because the canvas stores the new routine's handle in the same
  // field.
  const RoutineHandle first = Canvas().swipeMoveHandIcon;
  Events().StartTutorial(TutorialTypes::DragStencil);
  EXPECT_FALSE(first.running());
  EXPECT_TRUE(Canvas().swipeMoveHandIcon.running());
  HiddenFor(world);
  // The hand starts from the stencil's path at -500. One driven by the old routine would be near
  // the swimsuit's start at 100.
  EXPECT_NEAR(HudScene::HandAt().y, -500 + 350 * kFrame, 1e-3f);
}

TEST(MoveHandIcon, GoesRightThenLeftWithoutHidingAndKeepsItsHeight) {
  HudScene world;
  world.Start();
  HudScene::Hand().SetLocalPosition(Vec3(0, 42, 0));
  Events().StartTutorial(TutorialTypes::Horizontal);
  EXPECT_TRUE(HudScene::Shown(Canvas().horizontalTutorialPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().endlessTutorialPanel));
  EXPECT_EQ(HudScene::Hand().localScale(), Vec3(1));
  // This hand has no wait: its first step is taken inside StartTutorial, from -184 to -178.17.
  EXPECT_NEAR(HudScene::HandAt().x, -184 + 350 * kFrame, 1e-3f);
  // One way is 284 long, about 49 frames. The comparison can be exact because the last step lands
  // on the end of the path and does not pass it.
  world.driver.RunUntil([] { return HudScene::HandAt().x == 100; }, 200);
  world.driver.RunUntil([] { return HudScene::HandAt().x == -184; }, 200);
  EXPECT_EQ(HudScene::HandAt().y, 42);
  EXPECT_TRUE(Canvas().horizontalMoveHandIcon.running());
}

// The game state set before a tutorial is stopped, and the one expected after it.
struct Stop {
  TutorialTypes type;
  GameStates stateBefore;
  GameStates stateAfter;
};

// A tutorial's "Skip" ends it exactly as the gesture's own stop does.
TEST(StopTutorial, SwipeTutorialsAndTheirSkipHideTheirHandAndMoveTheGameOn) {
  const Stop cases[] = {
      {TutorialTypes::DragStencil, GameStates::TakingOfShirt, GameStates::StencilPuzzle},
      {TutorialTypes::SwipeStencil, GameStates::SunCreamPaint, GameStates::StencilPuzzle},
      {TutorialTypes::DragSunCream, GameStates::StencilPuzzle, GameStates::SunCreamPaint},
      {TutorialTypes::SwipeSwimSuit, GameStates::Finish, GameStates::Finish},  // left as it was
  };
  for (const Stop& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    HudScene world;
    world.Start();
    Events().StartTutorial(c.type);
    // Set after the tutorial has started, so that a change seen below comes from the stop.
    State().currentGameState = c.stateBefore;
    // The first round goes through Skip and the second through Stop. The second must find nothing
    // left to change.
    for (int call = 0; call < 2; ++call) {  // twice is the same as once
      if (call == 0) {
        Canvas().SkipTutorial();
      } else {
        Canvas().StopTutorial();
      }
      EXPECT_EQ(State().currentGameState, c.stateAfter);
      EXPECT_FALSE(HudScene::Shown(Canvas().swipeTutorialPanel));
      EXPECT_FALSE(HudScene::Hand().gameObject().activeSelf()) << "the hand goes with it";
      EXPECT_TRUE(HudScene::Shown(Canvas().tutorialPanel));
      EXPECT_FALSE(Canvas().swipeMoveHandIcon.running());
      // The stop leaves both the container and the type in place; only the swipe panel, the hand
      // and its routine end.
      EXPECT_EQ(State().currentTutorialType, c.type);
    }
    const Vec2 stoppedAt = HudScene::HandAt();
    // Two seconds are longer than the longest wait of 1.5, so a routine that was still alive would
    // have moved the hand by now.
    world.driver.Run(120);
    EXPECT_EQ(HudScene::HandAt(), stoppedAt) << "the hand stays where it stopped";
  }
}

TEST(StopTutorial, WithNoneOnlyLogs) {
  HudScene world;
  world.Start();
  Events().StartTutorial(TutorialTypes::None);
  // The panel, the state and the game panel are given values that a real stop would change, so
  // that their staying the same means something.
  Canvas().swipeTutorialPanel->SetActive(true);
  State().currentGameState = GameStates::TakingOfShirt;
  Canvas().gamePanel->SetActive(false);
  Canvas().StopTutorial();
  EXPECT_EQ(LinesOf(world, "There is not a such tutorial type"), 1);
  EXPECT_TRUE(HudScene::Shown(Canvas().swipeTutorialPanel));
  EXPECT_TRUE(HudScene::Shown(Canvas().tutorialPanel));
  EXPECT_FALSE(HudScene::Shown(Canvas().gamePanel)) << "no level start was raised";
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
}

// A tap tutorial raised in the frame of a press: the watcher's first step
// runs in that frame and sees the press.
struct TapCase {
  TutorialTypes type;
  // A pointer to a member, so that one test body can read a different panel of the canvas in each
  // case.
  Ref<GameObject> CanvasController::*panel;
};

TEST(CheckScreenClicked, APressInTheFirstFrameDismissesATapTutorial) {
  const TapCase cases[] = {{TutorialTypes::Endless, &CanvasController::endlessTutorialPanel},
                           {TutorialTypes::Horizontal, &CanvasController::horizontalTutorialPanel}};
  for (const TapCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    HudScene world;
    world.Start();
    // A started level already has Endless as its current type, and raising the current type does
    // nothing. Without this line the first case would never start its tutorial.
    State().currentTutorialType = TutorialTypes::None;
    State().currentGameState = GameStates::Finish;
    // The hidden panel and the Finish state are there to be undone: a new level start shows the
    // one and sets the other to TakingOfShirt.
    Canvas().gamePanel->SetActive(false);
    world.runtime.CreateObject("Raiser").AddComponent<RaisesTutorialInUpdate>()->type = c.type;
    // frame() + 1 is the frame that RunFrame runs next, the same one in which the raiser's first
    // Update starts the tutorial. A press without a release is enough.
    world.driver.SetScript({{world.runtime.frame() + 1, PointerAction::Down, Vec2(270, 480)}});
    world.driver.RunFrame();

    EXPECT_EQ(State().currentTutorialType, c.type);
    EXPECT_FALSE(HudScene::Shown(Canvas().*c.panel));
    EXPECT_TRUE(HudScene::Shown(Canvas().gamePanel)) << "the level started again";
    EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
    EXPECT_FALSE(Canvas().horizontalMoveHandIcon.running());
  }
}

TEST(CheckScreenClicked, WatchesUntilTheTutorialEnds) {
  HudScene world;
  world.Start();
  State().currentTutorialType = TutorialTypes::None;
  Events().StartTutorial(TutorialTypes::Endless);
  world.driver.Run(10);
  EXPECT_TRUE(HudScene::Shown(Canvas().endlessTutorialPanel)) << "no press yet";

  const int64_t next = world.runtime.frame() + 1;
  // The three presses have different jobs. The one at `next` dismisses the tutorial, the one at
  // next + 5 shows that the watcher is still there, and the one at next + 20 comes after the
  // tutorial has ended and must do nothing.
  world.driver.SetScript({{next, PointerAction::Down, Vec2(10, 10)},
                          {next + 1, PointerAction::Up, Vec2(10, 10)},
                          {next + 5, PointerAction::Down, Vec2(10, 10)},
                          {next + 6, PointerAction::Up, Vec2(10, 10)},
                          {next + 20, PointerAction::Down, Vec2(10, 10)}});
  world.driver.RunFrame();
  EXPECT_FALSE(HudScene::Shown(Canvas().endlessTutorialPanel));
  // Shown again by hand, otherwise the second press would have nothing to hide.
  Canvas().endlessTutorialPanel->SetActive(true);
  State().currentGameState = GameStates::Finish;
  // Runs the frames next + 1 to next + 6, which take in the second press and its release.
  world.driver.Run(6);
  EXPECT_FALSE(HudScene::Shown(Canvas().endlessTutorialPanel)) << "a later press repeats it";
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);

  Events().EndTutorial();
  EXPECT_FALSE(HudScene::Shown(Canvas().tutorialPanel));
  Canvas().endlessTutorialPanel->SetActive(true);
  // Runs on to next + 26 and so past the third press. The panel was shown again just before, and
  // it stays shown because nobody is watching.
  world.driver.Run(20);
  EXPECT_TRUE(HudScene::Shown(Canvas().endlessTutorialPanel)) << "the watcher has ended";
}

}  // namespace
}  // namespace suntan::game::testing
