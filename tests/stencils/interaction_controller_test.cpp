/*
 * Plays pointer gestures on a simulated level and checks how the stencil strip, the carried copy
 * and the game state respond. The usual path runs from a press on the raised stencil, through a
 * drag towards the body that makes the copy, to a release that lays it or sends it back, and then
 * to a hand-off that frees the strip or completes the stage. Results are read from the world and
 * from the shared State(), Canvas(), Cameras() and Creater(). Levels and the slide time are set
 * before Begin(), the game state after it.
 */
#include "stencils/interaction_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/haptics.h"

#include "stencils/stencil_world.h"

namespace suntan::game::testing {
namespace {

// Begin() leaves the game in TakingOfShirt, so the state is set after it. Tests that change the
// level or the slide time use StencilWorld itself, since those go in before Begin().
struct StencilPuzzle : StencilWorld {
  StencilPuzzle() {
    Begin();
    State().currentGameState = GameStates::StencilPuzzle;
  }
};

TEST(StencilLift, TheFirstPressNeverLiftsButSlides) {
  StencilPuzzle world;
  // Press the stencil the strip raises.
  world.Press(world.ScreenOf(world.Strip(1).position()));
  EXPECT_FALSE(world.Input().movableStencil);
  EXPECT_EQ(world.Copy(), nullptr);
  EXPECT_TRUE(world.Strip(1).gameObject().GetComponent<StencilController>()->isStencilActive)
      << "the press frame slides and chooses the active stencil";
  EXPECT_FLOAT_EQ(world.Strip(1).localPosition().y, 0.05f);
  // Holding on takes the timer past the slide time, yet passing it in the middle of a press does
  // not lift the stencil.
  world.Hold(world.ScreenOf(world.Strip(1).position()), 20);
  EXPECT_GT(world.Input().timer, world.Input().sliderInteractionTime);
  EXPECT_FALSE(world.Input().movableStencil);
}

TEST(StencilLift, AfterALongSlideADragTowardsTheBodyLiftsAndMakesTheCopyAtOnce) {
  StencilPuzzle world;
  // The slide runs the timer past the slide time, which lets the next press on the active stencil
  // arm a lift.
  world.Slide(30);
  Transform& active = world.ActiveStencil();
  const float stripX = active.position().x;
  world.Press(world.ScreenOf(active.position()));
  EXPECT_TRUE(world.Input().liftPending());
  EXPECT_FALSE(world.Input().movableStencil) << "the press alone lifts nothing";
  EXPECT_EQ(world.Copy(), nullptr);
  // Screen y grows upwards, so 30 pixels up is towards the body. That move turns the armed press
  // into a lift and makes the copy.
  world.Hold(world.ScreenOf(active.position()) + Vec2(0, 30));

  ASSERT_TRUE(world.Input().movableStencil);
  ASSERT_NE(world.Copy(), nullptr);
  // Despite its name the flag is true while a copy is being carried; the release clears it.
  EXPECT_TRUE(world.Input().isDropped);
  EXPECT_EQ(world.Copy()->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(world.Copy()->transform().position().y, 1.748f);
  EXPECT_NEAR(world.Copy()->transform().position().x, stripX, 0.02f)
      << "made over the strip stencil, one carry step towards the finger";
  EXPECT_FLOAT_EQ(active.localPosition().y, 0) << "the strip stencil drops back";
  EXPECT_TRUE(world.Input().referance->activeSelf());
  const StencilController& copy = *world.Copy()->GetComponent<StencilController>();
  EXPECT_FALSE(copy.shadow->activeSelf());
  EXPECT_EQ(copy.currentStencil.id, 1);
  EXPECT_FALSE(copy.currentStencil.isCorrectStencil) << "only record 0 is correct in this level";
  EXPECT_EQ(copy.currentStencil.paintableUVCount, 100) << "female counts come first";
}

TEST(StencilLift, AStencilThatIsNotActiveNeverLifts) {
  StencilPuzzle world;
  world.Slide(60);
  world.Press(world.ScreenOf(world.Strip(0).position()));
  EXPECT_FALSE(world.Input().movableStencil);
  EXPECT_EQ(world.Copy(), nullptr);
}

TEST(StencilLift, AfterADropThePressOnAStencilStartsTheSlideTimeAgain) {
  StencilPuzzle world;
  world.Lift();
  world.CarryAndDrop(world.FarOff());
  EXPECT_FALSE(world.Input().slideStencils);
  GameObject* rejected = world.Copy();

  world.Press(world.ScreenOf(world.ActiveStencil().position()));
  EXPECT_TRUE(world.Input().slideStencils);
  EXPECT_FALSE(world.Input().movableStencil);
  EXPECT_EQ(world.Copy(), rejected) << "no new copy";
  // The press frame adds about 1/60 s, or 0.0167, so a value below 0.02 shows that the timer
  // started again from zero.
  EXPECT_LT(world.Input().timer, 0.02f);
}

TEST(StencilLift, APressOnALaidStencilArmsTheSwipeAndMovesNothing) {
  StencilPuzzle world;
  world.LayOne();
  world.Run(120);
  // Laying moved the game on to SunCreamPaint. Setting the state back lets the press be tested as
  // one made during the puzzle.
  State().currentGameState = GameStates::StencilPuzzle;
  GameObject* laid = world.Copy();
  const Vec3 stripAt = world.Input().stencilContainer->localPosition();
  world.Press(world.ScreenOf(laid->transform().position()));
  world.Hold(Vec2(100, 100), 10);
  EXPECT_TRUE(world.Input().swipeStencil);
  EXPECT_FALSE(world.Input().slideStencils);
  EXPECT_EQ(world.Copy(), laid);
  EXPECT_EQ(world.Input().stencilContainer->localPosition(), stripAt);
}

// The release minus the press, and what the swimsuit does about it.
struct SwipeCase {
  Vec2 move;
  bool male;
  GameStates state;
  bool blends;
};

// The swipe is judged by its direction: (50, -100) has length 111.8 and a unit x of 0.447, which
// passes, while (60, -100) has length 116.6 and a unit x of 0.514, which fails. The limit lies
// between the two, and the mirrored case shows that the sign of x does not matter.
TEST(SwimSuitSwipe, OnlyAMostlyDownwardSwipeOnAFemaleLevelTakesItOff) {
  const SwipeCase cases[] = {
      {{50, -100}, false, GameStates::TakingOfShirt, true},   // x of the unit vector 0.447
      {{-50, -100}, false, GameStates::TakingOfShirt, true},  // to the other side
      {{60, -100}, false, GameStates::TakingOfShirt, false},  // 0.514
      {{0, 100}, false, GameStates::TakingOfShirt, false},    // upwards
      {{100, 0}, false, GameStates::TakingOfShirt, false},    // sideways, y of 0
      {{0, 0}, false, GameStates::TakingOfShirt, false},      // a tap
      {{0, -300}, true, GameStates::TakingOfShirt, false},    // male level
      {{0, -300}, false, GameStates::StencilPuzzle, false},   // swimsuit state is over
      {{0, -300}, false, GameStates::SunCreamPaint, false},
  };
  for (const SwipeCase& c : cases) {
    StencilWorld world;
    if (c.male) world.levels[0] = MakeLevel({.isMale = true}, world.stencilTemplate);
    world.Begin();
    State().currentGameState = c.state;
    const Vec2 from(270, 800);  // above the strip
    world.Press(from);
    world.Hold(from + c.move * 0.5f);
    world.pointer.position = from + c.move;
    world.Release();
    EXPECT_EQ(WasStarted(world.Character().startBlendSwimSuit), c.blends)
        << "move " << c.move.x << "," << c.move.y << (c.male ? " male" : "");
  }
}

// The copy is laid only when the distance is strictly below the limit. The first pass sets the
// limit to the measured distance d and gets a rejection; the second sets it to the next float
// above d, the smallest change that can lay the copy.
TEST(StencilDrop, AtExactlyTheTargetDistanceTheCopyIsSentBack) {
  for (const bool atTheLimit : {true, false}) {
    StencilPuzzle world;
    world.Lift();
    world.Hold(world.OnTarget(), 30);
    // Where the finger lets go decides: its point on the carry plane.
    const float d = glm::distance(world.Input().CarryPoint(world.OnTarget()),
                                  world.Input().targetStencilPoint->position());
    world.Input().targetStencilDistance =
        atTheLimit ? d : std::nextafter(d, std::numeric_limits<float>::infinity());
    world.Release();
    const Transform* parent = world.Copy()->transform().parent();
    if (atTheLimit) {
      EXPECT_EQ(parent, world.Input().destroyStencilContainer.get());
      EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
      world.Run(120);
      EXPECT_FALSE(world.Copy()->activeSelf()) << "hidden once it reaches the container";
      EXPECT_NEAR(world.Copy()->transform().localScale().x, 0.7f, 1e-5f);
    } else {
      EXPECT_EQ(parent, &world.Laid());
      EXPECT_EQ(State().currentGameState, GameStates::SunCreamPaint);
    }
    EXPECT_FALSE(world.Input().referance->activeSelf());
    EXPECT_FALSE(world.Input().isDropped);
    EXPECT_TRUE(world.Input().movableStencil) << "stays set until the next press";
  }
}

TEST(StencilDrop, LayingMovesTheGameOnToTheSunCream) {
  StencilPuzzle world;
  world.Slide(10);
  // The strip is moved off its rest position so that its later return to 0 can be seen.
  world.Input().stencilContainer->SetLocalPosition(Vec3(0.1f, 0, 0));
  world.Lift();
  world.CarryAndDrop(world.OnTarget());
  GameObject& copy = *world.Copy();

  EXPECT_EQ(State().currentGameState, GameStates::SunCreamPaint);
  EXPECT_EQ(Canvas().stageText, "1/2");
  EXPECT_TRUE(Cameras().sunCreamCollider->enabled());
  EXPECT_TRUE(Cameras().moveSunCream.running());
  EXPECT_TRUE(Cameras().moveStencilsBG.running());
  EXPECT_TRUE(copy.GetComponent<PaintMask>()->enabled());
  EXPECT_EQ(world.Character().uVHandler.get(), nullptr) << "this character has no measurer";

  world.Run(60);
  EXPECT_EQ(copy.transform().localPosition(), world.Input().targetStencilPoint->position());
  EXPECT_EQ(copy.transform().localScale(), Vec3(1.5f));
  EXPECT_NE(world.Input().stencilContainer->localPosition(), Vec3(0));
  // 60 and 70 frames make 130, about 2.17 s at 60 a second, so the return due at 2 s has happened
  // here, while it had not at 1 s.
  world.Run(70);
  EXPECT_EQ(world.Input().stencilContainer->localPosition(), Vec3(0)) << "two seconds after laying";
}

TEST(StencilDrop, ALaidStencilCastsNoShadowOnTheSkinItLiesOn) {
  StencilPuzzle world;
  // The renderer goes on the template before the lift, so the copy has one whose shadow flag can
  // be read.
  world.stencilTemplate->AddComponent<MeshRenderer>();
  world.Lift();
  world.Hold(world.OnTarget(), 30);
  EXPECT_TRUE(world.Copy()->GetComponent<MeshRenderer>()->castShadows) << "carried over the body";
  world.Release();
  ASSERT_EQ(world.Copy()->transform().parent(), &world.Laid());
  EXPECT_FALSE(world.Copy()->GetComponent<MeshRenderer>()->castShadows);
}

TEST(StencilDrop, ACarryCanOnlyMoveTheCopyInsideItsLimits) {
  StencilPuzzle world;
  world.Lift();
  // The copy is put 0.01 short of the limit of 4. A step that would pass the limit is dropped
  // whole, not clamped, so x stays at 3.99; a step the other way still counts.
  world.Copy()->transform().SetPosition(Vec3(3.99f, 1.748f, 1));
  world.Hold(Vec2(540, 480), 5);
  EXPECT_FLOAT_EQ(world.Copy()->transform().position().x, 3.99f) << "x would pass 4";
  world.Hold(Vec2(0, 480), 5);
  EXPECT_LT(world.Copy()->transform().position().x, 3.99f);
}

TEST(StencilDrop, AnEmptyStripGivesNoStencilAndNoCopy) {
  StencilWorld world;
  world.levels[0] = MakeLevel({.stencils = 0}, world.stencilTemplate);
  world.sliderInteractionTime = -1;
  world.Begin();
  State().currentGameState = GameStates::StencilPuzzle;
  // A made-up id shows that a search with no result leaves the current stencil as it was.
  world.Input().currentStencil.id = 7;
  EXPECT_FALSE(world.Input().GetClosestStencil());
  EXPECT_EQ(world.Input().currentStencil.id, 7);

  // An empty strip has nothing to press, so the flags of a lift are forced to show that carrying
  // and releasing cope with having no stencil.
  world.Input().movableStencil = true;  // as a lift would leave it
  world.Input().slideStencils = false;
  world.Hold(Vec2(270, 480), 5);
  world.pointer.down = true;
  world.Frame();
  world.Release();
  EXPECT_EQ(world.Copy(), nullptr);
  EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  EXPECT_FALSE(world.Input().referance->activeSelf());
}

TEST(StencilDrop, OutsideThePuzzleNoLiftBeginsAndNoCopyIsMade) {
  StencilWorld world;
  world.sliderInteractionTime = -1;  // lifts on the very first press
  world.Begin();
  ASSERT_EQ(State().currentGameState, GameStates::TakingOfShirt);
  // Picks the active stencil by hand, so that the game state is what is left to stop the lift.
  world.Input().GetClosestStencil();
  world.PressAndDragUp();
  EXPECT_FALSE(world.Input().movableStencil);
  world.Hold(world.OnTarget(), 20);
  world.Release();
  EXPECT_EQ(world.Copy(), nullptr);
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
  EXPECT_EQ(world.Laid().childCount(), 0);
  EXPECT_FALSE(world.Input().referance->activeSelf());
}

TEST(StencilInput, InFinishThePointerChangesNothing) {
  StencilPuzzle world;
  world.Slide(30);
  State().currentGameState = GameStates::Finish;
  // The values after a real slide are kept, so a reset as well as a change would show. Exact
  // comparison is meant: in Finish the pointer input must not reach them at all.
  const float timer = world.Input().timer;
  const Vec2 lastPress = world.Input().firstPressPosForSwipe;
  const Vec3 strip = world.Input().stencilContainer->localPosition();
  world.Press(world.ScreenOf(world.ActiveStencil().position()));
  world.Hold(Vec2(500, 480), 20);
  world.Release();
  EXPECT_EQ(world.Input().timer, timer);
  EXPECT_EQ(world.Input().stencilContainer->localPosition(), strip);
  EXPECT_FALSE(world.Input().movableStencil);
  EXPECT_EQ(world.Input().firstPressPosForSwipe, lastPress);
}

TEST(StencilStrip, APressOnTheCamerasOwnXAnchorsOnceAndTheNextMoveSlides) {
  StencilPuzzle world;
  // The camera looks down the middle of the screen: a finger there is at a
  // camera-relative x of exactly 0, the reference's value before anchoring.
  const Vec2 centre(270, world.ScreenOf(world.Strip(0).position()).y);
  world.Press(centre);
  // One frame makes the move and ten more keep the finger still. If the move had been taken as the
  // anchor, the finger would not have left it since, and the strip would stay at 0.
  world.Hold(centre + Vec2(40, 0));
  world.Hold(centre + Vec2(40, 0), 10);
  EXPECT_GT(world.Input().stencilContainer->localPosition().x, 0.02f)
      << "the finger's first move is not taken for the anchoring";
}

TEST(StencilStrip, TheStripFollowsTheFingerAndStopsShortOfItsLimit) {
  StencilPuzzle world;
  const Vec2 at = world.ScreenOf(world.Strip(0).position());
  world.Press(at);
  EXPECT_EQ(world.Input().stencilContainer->localPosition().x, 0) << "anchoring frame";
  world.Hold(at + Vec2(20, 0), 60);
  const float followed = world.Input().stencilContainer->localPosition().x;
  EXPECT_GT(followed, 0.05f);
  EXPECT_LT(followed, Creater().slideMax);
  world.Hold(Vec2(540, at.y), 60);
  const float atLimit = world.Input().stencilContainer->localPosition().x;
  EXPECT_LT(atLimit, Creater().slideMax);
  // The finger had gone on to the screen edge after the strip stopped. Were that excess stored,
  // the 40 pixels back could be spent on using it up and the strip would not move.
  world.Hold(Vec2(540 - 40, at.y), 30);
  EXPECT_LT(world.Input().stencilContainer->localPosition().x, atLimit)
      << "the way back is followed at once, from where the strip stands";
}

// The game scene's setting: the raised stencil lifts on any press, the very
// first of the stage and the one after a rejected drop; another stencil
// pressed slides the strip instead.
TEST(StencilLift, WithANegativeSlideTimeTheRaisedStencilLiftsOnAnyPress) {
  StencilWorld world;
  world.sliderInteractionTime = -1;
  world.Begin();
  State().currentGameState = GameStates::StencilPuzzle;
  world.Run(1);
  Transform& raised = world.ActiveStencil();
  EXPECT_FLOAT_EQ(raised.localPosition().y, 0.05f) << "raised before any slide";
  // Ids match the strip's child indexes here, so this picks a stencil that is not the active one.
  const int other = world.Input().currentStencil.id == 0 ? 1 : 0;
  world.Press(world.ScreenOf(world.Strip(other).position()));
  EXPECT_FALSE(world.Input().movableStencil) << "another stencil slides the strip";
  world.Release();
  world.Run(5);
  // The second round starts with the rejected copy of the first still the current one, which must
  // not block a new lift.
  for (const char* press : {"the first lift", "the lift after a rejected drop"}) {
    SCOPED_TRACE(press);
    world.PressAndDragUp();
    ASSERT_TRUE(world.Input().movableStencil);
    ASSERT_NE(world.Copy(), nullptr);
    world.CarryAndDrop(world.FarOff());
    world.Run(120);
    EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
    EXPECT_EQ(world.Laid().childCount(), 0);
  }
}

// A press on the strip lifts nothing while a laid stencil waits for its
// hand-off, nor once the level has all its stencils.
TEST(StencilLift, NoLiftWhileAStencilIsLaidOrOnceTheLevelHasAll) {
  StencilWorld world;
  world.sliderInteractionTime = -1;
  // With one correct stencil needed, the hand-off in the second pass completes the level, so the
  // passes cover a waiting laid stencil and a full level.
  world.levels[0] = MakeLevel({.correctStencilCount = 1}, world.stencilTemplate);
  world.Begin();
  State().currentGameState = GameStates::StencilPuzzle;
  world.LayOne();
  GameObject* laid = world.Copy();
  ASSERT_EQ(world.Laid().childCount(), 1);
  for (const bool handedOff : {false, true}) {
    SCOPED_TRACE(handedOff);
    if (handedOff) {
      world.Input().swipeStencil = true;
      world.Input().SwipeStencil();
    }
    // The state is put back so that it cannot be what prevents the lift; the laid stencil or the
    // full count has to.
    State().currentGameState = GameStates::StencilPuzzle;
    world.Press(world.ScreenOf(world.ActiveStencil().position()));
    world.Hold(world.OnTarget(), 30);
    world.Release();
    EXPECT_EQ(world.Copy(), laid) << "no copy was made";
    EXPECT_EQ(world.Laid().childCount(), 1);
  }
}

// On a strip whose parent is scaled the strip still keeps under the finger.
TEST(StencilStrip, AScaledStripMovesAsFarAsTheFinger) {
  float moved[2] = {};
  const float scales[2] = {1, 1.8f};
  for (int k = 0; k < 2; ++k) {
    StencilPuzzle world;
    Transform* container = world.Input().stencilContainer.get();
    GameObject& board = world.runtime.CreateObject("Board");
    // The board sits where the container was and the container is zeroed inside it, so the
    // container starts from the same place in both passes and only the scale differs.
    board.transform().SetPosition(container->position());
    board.transform().SetLocalScale(Vec3(scales[k]));
    container->SetParent(&board.transform(), false);
    container->SetLocalPosition(Vec3(0));
    const Vec2 at = world.ScreenOf(world.Strip(0).position());
    const float before = world.Strip(0).position().x;
    world.Press(at);
    world.Hold(at + Vec2(15, 0), 60);
    moved[k] = world.Strip(0).position().x - before;
  }
  EXPECT_GT(moved[0], 0.01f);
  // Motion is compared in world space. Applied as a local offset without regard to scale, the same
  // drag would move the second strip 1.8 times as far, well outside the 5 percent allowed.
  EXPECT_NEAR(moved[1], moved[0], 0.05f * moved[0]);
}

TEST(StencilStrip, AClosestTieGoesToTheLowerChildIndex) {
  StencilPuzzle world;
  // With the stencils 0.2 apart and the middle one at the slot, a shift of -0.1 puts child 1 at
  // -0.1 and child 2 at 0.1, both 0.1 away.
  world.Input().stencilContainer->SetLocalPosition(Vec3(-0.1f, 0, 0));  // children 1 and 2 tie
  EXPECT_EQ(world.Input().GetClosestStencil().get(), &world.Strip(1));
  EXPECT_EQ(world.Input().currentStencil.id, 1);
}

// A press on the raised stencil lifts nothing by itself: released where it
// went down it lays nothing; moved along the strip it slides the strip, and
// heading for the body later in the same press still lifts nothing.
TEST(StencilLift, ATapLaysNothingAndASlideOnTheRaisedStencilMovesTheStrip) {
  for (const bool slide : {false, true}) {
    SCOPED_TRACE(slide ? "slide" : "tap");
    StencilWorld world;
    world.sliderInteractionTime = -1;
    world.Begin();
    State().currentGameState = GameStates::StencilPuzzle;
    world.Run(1);
    const Vec2 at = world.ScreenOf(world.ActiveStencil().position());
    const float before = world.Input().stencilContainer->localPosition().x;
    world.Press(at);
    if (slide) {
      // Steps of 4 pixels sideways make the first movement run along the strip, which settles the
      // press as a slide.
      for (int i = 1; i <= 10; ++i) world.Hold(at + Vec2(4.0f * i, 0));
      world.Hold(at + Vec2(40, 0), 20);
      EXPECT_GT(world.Input().stencilContainer->localPosition().x, before + 0.02f);
      world.Hold(world.OnTarget(), 30);
    }
    world.Release();
    world.Run(30);
    EXPECT_EQ(world.Copy(), nullptr) << "no copy was made";
    EXPECT_EQ(world.Laid().childCount(), 0);
    EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  }
}

// A laid stencil is spent: its strip stencil is greyed and lifts no more,
// while another stencil of the strip still does; the first stencil done
// ticks its reference card, and only once it is done.
TEST(StencilLift, ALaidStencilCannotBeLiftedAgainAndItsCardIsTicked) {
  StencilWorld world;
  world.sliderInteractionTime = -1;
  world.Begin();
  // The ticks are hidden first, as the checks below need cards that start without one.
  for (const Ref<GameObject>& card : Canvas().refImages)
    world.Child(*card, "Tick").SetActive(false);
  State().currentGameState = GameStates::StencilPuzzle;
  world.Run(1);
  Transform& first = world.ActiveStencil();
  ASSERT_EQ(world.Input().currentStencil.id, 1) << "the middle one of three";
  Transform& strip = *world.Input().stencilContainer;
  const Vec3 home = strip.localPosition();
  strip.SetLocalPosition(home + Vec3(0.2f, 0, 0));  // record 0, the correct one, at the slot
  // A frame has to pass for the stencil nearest the slot to become the active one.
  world.Run(1);
  Transform& correct = world.ActiveStencil();
  ASSERT_EQ(world.Input().currentStencil.id, 0);
  world.PressAndDragUp();
  world.CarryAndDrop(world.OnTarget());
  ASSERT_EQ(world.Laid().childCount(), 1);
  const StencilController& spent = *correct.gameObject().GetComponent<StencilController>();
  EXPECT_TRUE(spent.isUsed);
  EXPECT_FALSE(InteractionController::ReferenceCardTicked(0)) << "laid, not yet done";
  world.Run(60);
  world.Input().swipeStencil = true;
  // The hand-off counts the stencil as done, which ticks card 0, and puts the state back to
  // StencilPuzzle, so it need not be set again for the next lift.
  world.Input().SwipeStencil();
  EXPECT_TRUE(InteractionController::ReferenceCardTicked(0));
  EXPECT_FALSE(InteractionController::ReferenceCardTicked(1));
  world.Run(130);  // the strip is back, the laid one hidden

  GameObject* handedOff = world.Copy();
  strip.SetLocalPosition(home + Vec3(0.2f, 0, 0));
  world.Run(1);
  ASSERT_EQ(&world.ActiveStencil(), &correct);
  world.PressAndDragUp();
  world.CarryAndDrop(world.OnTarget());
  EXPECT_EQ(world.Copy(), handedOff) << "the spent stencil made no copy";
  EXPECT_EQ(world.Laid().childCount(), 1);

  strip.SetLocalPosition(home);
  world.Run(1);
  ASSERT_EQ(&world.ActiveStencil(), &first);
  world.PressAndDragUp();
  EXPECT_NE(world.Copy(), handedOff) << "another stencil still lifts";
}

// Keeps the requested lengths in order instead of vibrating, so a test can compare the whole
// sequence.
struct CountingHaptics : Haptics {
  void Vibrate(const int milliseconds) override { buzzes.push_back(milliseconds); }
  std::vector<int> buzzes;
};

// A wrong stencil is marked the moment it lies on the body: red, shaking,
// and a long buzz on the phone; a right one gets the short buzz of a laying.
TEST(StencilDrop, AWrongStencilIsMarkedTheMomentItIsLaid) {
  for (const bool wrong : {false, true}) {
    SCOPED_TRACE(wrong ? "wrong" : "right");
    StencilWorld world;
    // The check compares colours, so the template needs a renderer with a material.
    world.stencilTemplate->AddComponent<MeshRenderer>()->materials.push_back(
        std::make_shared<Material>());
    world.stencilTemplate->GetComponent<StencilController>()->stencilMeshObj =
        world.stencilTemplate;
    auto haptics = std::make_shared<CountingHaptics>();
    world.runtime.SetService<Haptics>(haptics);
    world.sliderInteractionTime = -1;
    world.Begin();
    State().currentGameState = GameStates::StencilPuzzle;
    world.Run(1);
    Transform& strip = *world.Input().stencilContainer;
    // At rest the middle stencil, record 1, is at the slot, and it is a wrong one. A shift of 0.2
    // brings in record 0, the correct one.
    if (!wrong) strip.SetLocalPosition(strip.localPosition() + Vec3(0.2f, 0, 0));
    world.Run(1);
    world.PressAndDragUp();
    world.Hold(world.OnTarget(), 60);
    const Color carried = world.Copy()->GetComponent<MeshRenderer>()->material()->color;
    world.Release();
    ASSERT_EQ(world.Laid().childCount(), 1);
    const Color laid = world.Copy()->GetComponent<MeshRenderer>()->material()->color;
    EXPECT_EQ(laid == carried, !wrong) << "a wrong one turns red at once";
    // Laying gives 30 in both passes and a wrong stencil adds 120. As the whole list is compared,
    // a buzz from the lift or the carry would fail too.
    const std::vector<int> buzzes = wrong ? std::vector<int>{30, 120} : std::vector<int>{30};
    EXPECT_EQ(haptics->buzzes, buzzes);
  }
}

// One laid stencil is handed off in each pass. With 1 needed, it completes the stage and the strip
// stays away; with 2, the strip comes back for another slide.
TEST(StencilHandOff, SwipingAwayGivesTheStripBackOrCompletesTheStage) {
  for (const int correct : {1, 2}) {
    StencilWorld world;
    world.levels[0] = MakeLevel({.correctStencilCount = correct}, world.stencilTemplate);
    world.Begin();
    State().currentGameState = GameStates::StencilPuzzle;
    world.LayOne();
    world.Run(60);
    GameObject& laid = *world.Copy();
    world.Input().swipeStencil = true;
    world.Input().SwipeStencil();

    EXPECT_EQ(Creater().usedStencilCount, 1);
    EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
    EXPECT_FALSE(world.Input().swipeStencil);
    EXPECT_FALSE(world.Input().movableStencil);
    EXPECT_EQ(world.Input().timer, 0);
    EXPECT_FALSE(Cameras().sunCreamCollider->enabled());
    EXPECT_EQ(world.Input().slideStencils, correct > 1);
    EXPECT_EQ(world.Stages().stageCompleted, correct == 1);
    EXPECT_EQ(Cameras().moveStencilsBG.running(), correct > 1) << "the strip comes back";

    // At 60 frames a second 1.2 s is 72 frames, so the checks bracket that moment: still shown
    // after 71 frames, hidden after 73.
    world.Run(71);
    EXPECT_TRUE(laid.activeSelf());
    world.Run(2);
    EXPECT_FALSE(laid.activeSelf()) << "hidden 1.2 s after the hand-off";
    EXPECT_EQ(laid.transform().parent(), &world.Laid()) << "and still counted";
  }
}

}  // namespace
}  // namespace suntan::game::testing
