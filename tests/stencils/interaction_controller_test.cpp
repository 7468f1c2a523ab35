/*
 * Drives the stencil stage with a simulated pointer, frame by frame, and checks what a press, a
 * hold and a release do. A press slides the strip or lifts the active stencil, which makes a copy;
 * a release near the target lays that copy and moves the game to SunCreamPaint, and one too far
 * off sends it back. SwipeStencil then hands a laid stencil off and either gives the strip back or
 * completes the stage. State(), Cameras(), Canvas() and Creater() are reached without going
 * through the world, so tests read and set them after Begin. Changes to a level or to the slide
 * time are made before Begin.
 */
#include "stencils/interaction_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stencils/stencil_world.h"

namespace suntan::game::testing {
namespace {

// Begins with the defaults and sets the puzzle state by hand, past the swimsuit stage in which a
// world begins. Tests that need another level or slide time use StencilWorld and call Begin
// themselves once those are set.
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
  // The lift is decided in the press frame: holding on until the timer has passed the slide time
  // does not turn a slide into a lift.
  world.Hold(world.ScreenOf(world.Strip(1).position()), 20);
  EXPECT_GT(world.Input().timer, world.Input().sliderInteractionTime);
  EXPECT_FALSE(world.Input().movableStencil);
}

TEST(StencilLift, APressAfterALongSlideLiftsAndMakesTheCopyInThePressFrame) {
  StencilPuzzle world;
  world.Slide(30);
  Transform& active = world.ActiveStencil();
  // Taken before the press, so the copy is compared with the place where the strip stencil stood.
  const float stripX = active.position().x;
  world.Press(world.ScreenOf(active.position()));

  ASSERT_TRUE(world.Input().movableStencil);
  ASSERT_NE(world.Copy(), nullptr);
  // isDropped is true while the copy is in the hand and false after the release.
  EXPECT_TRUE(world.Input().isDropped);
  EXPECT_EQ(world.Copy()->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(world.Copy()->transform().position().y, 1.748f);
  EXPECT_NEAR(world.Copy()->transform().position().x, stripX, 1e-5f);
  EXPECT_FLOAT_EQ(active.localPosition().y, 0) << "the strip stencil drops back";
  EXPECT_TRUE(world.Input().referance->activeSelf());
  const StencilController& copy = *world.Copy()->GetComponent<StencilController>();
  EXPECT_FALSE(copy.shadow->activeSelf());
  // The copy carries the record of the stencil it was lifted from, here the one with id 1.
  EXPECT_EQ(copy.currentStencil.id, 1);
  EXPECT_FALSE(copy.currentStencil.isCorrectStencil) << "only record 0 is correct in this level";
  EXPECT_EQ(copy.currentStencil.paintableUVCount, 100) << "female counts come first";
}

TEST(StencilLift, AStencilThatIsNotActiveNeverLifts) {
  StencilPuzzle world;
  // The slide is long enough for a lift, so what prevents it here is that the pressed stencil is
  // not the active one.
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
  // Copy() still gives the rejected stencil after the drop, so a lift would show up as a different
  // pointer.
  GameObject* rejected = world.Copy();

  world.Press(world.ScreenOf(world.ActiveStencil().position()));
  EXPECT_TRUE(world.Input().slideStencils);
  EXPECT_FALSE(world.Input().movableStencil);
  EXPECT_EQ(world.Copy(), rejected) << "no new copy";
  // A frame lasts 1/60 s, about 0.0167, so the timer can hold one frame at most and must have
  // started again with this press.
  EXPECT_LT(world.Input().timer, 0.02f);
}

TEST(StencilLift, APressOnALaidStencilArmsTheSwipeAndMovesNothing) {
  StencilPuzzle world;
  world.LayOne();
  world.Run(120);
  // Laying has moved the state on to SunCreamPaint; it is set back so that the press is handled in
  // the puzzle state.
  State().currentGameState = GameStates::StencilPuzzle;
  GameObject* laid = world.Copy();
  const Vec3 stripAt = world.Input().stencilContainer->localPosition();
  world.Press(world.ScreenOf(laid->transform().position()));
  // The finger moves well away while held, which would drag the strip if the press had started a
  // slide.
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

TEST(SwimSuitSwipe, OnlyAMostlyDownwardSwipeOnAFemaleLevelTakesItOff) {
  // The rows close in on the sideways limit from both sides: (50, -100) has length 111.8 and a
  // unit x of 0.447, which still counts as downward, while (60, -100) has 0.514 and does not.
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
    // The blend is checked by whether it was started, so each row needs a world in which it has
    // not been started yet.
    StencilWorld world;
    if (c.male) world.levels[0] = MakeLevel({.isMale = true}, world.stencilTemplate);
    world.Begin();
    State().currentGameState = c.state;
    const Vec2 from(270, 800);  // above the strip
    world.Press(from);
    world.Hold(from + c.move * 0.5f);
    // The end point is set without a further hold, so the full move comes in with the release. The
    // hold before it went halfway in the same direction.
    world.pointer.position = from + c.move;
    world.Release();
    EXPECT_EQ(WasStarted(world.Character().startBlendSwimSuit), c.blends)
        << "move " << c.move.x << "," << c.move.y << (c.male ? " male" : "");
  }
}

TEST(StencilDrop, AtExactlyTheTargetDistanceTheCopyIsSentBack) {
  for (const bool atTheLimit : {true, false}) {
    StencilPuzzle world;
    world.Lift();
    world.Hold(world.OnTarget(), 30);
    // Measured after 30 held frames, when the copy has come near the target. The release has to
    // compare this very distance, or the exact limit below would prove nothing.
    const float d = glm::distance(world.Copy()->transform().position(),
                                  world.Input().targetStencilPoint->position());
    // The comparison is strict. With the limit equal to d the copy is sent back; with the next
    // float above d, the smallest possible change, it is laid.
    world.Input().targetStencilDistance =
        atTheLimit ? d : std::nextafter(d, std::numeric_limits<float>::infinity());
    world.Release();
    const Transform* parent = world.Copy()->transform().parent();
    if (atTheLimit) {
      EXPECT_EQ(parent, world.Input().destroyStencilContainer.get());
      EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
      // Being sent back takes time: the parent changes at the release, but the copy is hidden once
      // it has arrived.
      world.Run(120);
      EXPECT_FALSE(world.Copy()->activeSelf()) << "hidden once it reaches the container";
      EXPECT_NEAR(world.Copy()->transform().localScale().x, 0.7f, 1e-5f);
    } else {
      EXPECT_EQ(parent, &world.Laid());
      EXPECT_EQ(State().currentGameState, GameStates::SunCreamPaint);
    }
    // These hold for both outcomes, so a drop tidies up in the same way whether or not it hits.
    EXPECT_FALSE(world.Input().referance->activeSelf());
    EXPECT_FALSE(world.Input().isDropped);
    EXPECT_TRUE(world.Input().movableStencil) << "stays set until the next press";
  }
}

TEST(StencilDrop, LayingMovesTheGameOnToTheSunCream) {
  StencilPuzzle world;
  world.Slide(10);
  // Puts the strip off its centre, so that its return to 0 after the laying can be seen at all.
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
  // Laying has to get by without a measurer: the pointer is null here, and the steps above still
  // took place.
  EXPECT_EQ(world.Character().uVHandler.get(), nullptr) << "this character has no measurer";

  world.Run(60);
  // One second on, the copy has arrived. Its local position is compared with the point's world
  // position, so the container of laid stencils must add no offset of its own.
  EXPECT_EQ(copy.transform().localPosition(), world.Input().targetStencilPoint->position());
  EXPECT_EQ(copy.transform().localScale(), Vec3(1.5f));
  EXPECT_NE(world.Input().stencilContainer->localPosition(), Vec3(0));
  // Together with the 60 frames before, this makes 130, ten more than the two seconds after which
  // the strip is reset.
  world.Run(70);
  EXPECT_EQ(world.Input().stencilContainer->localPosition(), Vec3(0)) << "two seconds after laying";
}

TEST(StencilDrop, ALaidStencilCastsNoShadowOnTheSkinItLiesOn) {
  StencilPuzzle world;
  // The renderer must be on the template before the lift, as the copy is expected to have it from
  // the moment it is made.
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
  // Puts the copy just inside the limit by hand. A step to the right would pass 4 and is refused
  // as a whole, so x stays at 3.99 and is not clamped to 4. A step to the left keeps x in range
  // and is carried out.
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
  // A recognisable value: with no stencil to choose from, GetClosestStencil returns null and must
  // leave the current record untouched.
  world.Input().currentStencil.id = 7;
  EXPECT_FALSE(world.Input().GetClosestStencil());
  EXPECT_EQ(world.Input().currentStencil.id, 7);

  // With an empty strip there is nothing to press, so the flags of a lift are set by hand. Carry,
  // press and release must then cope with a copy that was never made.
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

TEST(StencilDrop, ALiftOutsideThePuzzleMakesNoCopyAndItsDropDoesNothing) {
  StencilWorld world;
  world.sliderInteractionTime = -1;  // lifts on the very first press
  world.Begin();
  ASSERT_EQ(State().currentGameState, GameStates::TakingOfShirt);
  // Chooses the active stencil ahead of the press, since a press lifts that one alone.
  world.Input().GetClosestStencil();
  world.Press(world.ScreenOf(world.ActiveStencil().position()));
  // The flag is set although no copy is made outside the puzzle, so the carry and the drop that
  // follow must not count on a copy when it is true.
  ASSERT_TRUE(world.Input().movableStencil);
  world.Hold(world.OnTarget(), 20);
  world.Release();
  EXPECT_EQ(world.Copy(), nullptr);
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
  EXPECT_EQ(world.Laid().childCount(), 0);
  EXPECT_FALSE(world.Input().referance->activeSelf());
}

TEST(StencilInput, InFinishThePointerChangesNothing) {
  StencilPuzzle world;
  // After this slide a press on the active stencil would lift it in the puzzle state, so it is the
  // Finish state that holds it back here.
  world.Slide(30);
  State().currentGameState = GameStates::Finish;
  const float timer = world.Input().timer;
  const Vec2 lastPress = world.Input().firstPressPosForSwipe;
  const Vec3 strip = world.Input().stencilContainer->localPosition();
  world.Press(world.ScreenOf(world.ActiveStencil().position()));
  world.Hold(Vec2(500, 480), 20);
  world.Release();
  // Exact comparisons are right here, as in Finish none of these values may be written at all.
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
  // The finger moves once and then rests. If this move were used up as the anchor, no offset would
  // be left for the following frames and the strip would stay at 0.
  world.Hold(centre + Vec2(40, 0));
  world.Hold(centre + Vec2(40, 0), 10);
  EXPECT_GT(world.Input().stencilContainer->localPosition().x, 0.02f)
      << "the finger's first move is not taken for the anchoring";
}

TEST(StencilStrip, TheStripFollowsTheFingerAndStopsShortOfItsLimit) {
  StencilPuzzle world;
  const Vec2 at = world.ScreenOf(world.Strip(0).position());
  world.Press(at);
  // The press frame stores where the finger is and moves nothing; without that the strip would
  // jump to the finger.
  EXPECT_EQ(world.Input().stencilContainer->localPosition().x, 0) << "anchoring frame";
  world.Hold(at + Vec2(20, 0), 60);
  const float followed = world.Input().stencilContainer->localPosition().x;
  EXPECT_GT(followed, 0.05f);
  EXPECT_LT(followed, Creater().slideMax);
  // The finger goes on to the screen's edge, further than the strip can follow, and the strip must
  // stop below slideMax, not on it.
  world.Hold(Vec2(540, at.y), 60);
  const float atLimit = world.Input().stencilContainer->localPosition().x;
  EXPECT_LT(atLimit, Creater().slideMax);
  // If the finger's path beyond the limit were stored up, these 40 pixels back would first have to
  // use it up and the strip would not move yet.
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
  // A single frame without a press is enough to choose and raise a stencil.
  world.Run(1);
  Transform& raised = world.ActiveStencil();
  EXPECT_FLOAT_EQ(raised.localPosition().y, 0.05f) << "raised before any slide";
  // Picks a strip child that is not the raised one. This relies on a record's id being the same as
  // its child index.
  const int other = world.Input().currentStencil.id == 0 ? 1 : 0;
  world.Press(world.ScreenOf(world.Strip(other).position()));
  EXPECT_FALSE(world.Input().movableStencil) << "another stencil slides the strip";
  world.Release();
  world.Run(5);
  // The second round starts from a rejected drop, which starts the slide time again. A timer of 0
  // is still above -1, so the press lifts at once, unlike with the default slide time.
  for (const char* press : {"the first lift", "the lift after a rejected drop"}) {
    SCOPED_TRACE(press);
    world.Press(world.ScreenOf(world.ActiveStencil().position()));
    ASSERT_TRUE(world.Input().movableStencil);
    ASSERT_NE(world.Copy(), nullptr);
    world.CarryAndDrop(world.FarOff());
    // Gives the rejected copy time to travel back and be hidden before the next press.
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
  // One correct stencil is the whole level, so the hand-off in the second round leaves nothing
  // more to lay.
  world.levels[0] = MakeLevel({.correctStencilCount = 1}, world.stencilTemplate);
  world.Begin();
  State().currentGameState = GameStates::StencilPuzzle;
  world.LayOne();
  GameObject* laid = world.Copy();
  ASSERT_EQ(world.Laid().childCount(), 1);
  for (const bool handedOff : {false, true}) {
    SCOPED_TRACE(handedOff);
    if (handedOff) {
      // The second round builds on the first: it hands off the stencil laid above, which stays a
      // child of its container, so the count remains 1.
      world.Input().swipeStencil = true;
      world.Input().SwipeStencil();
    }
    // Set again in both rounds because laying has moved the state on. It has to be the puzzle
    // state, or the state itself would prevent the lift and the test would show nothing.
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
    // The board takes the strip's place before the strip is hung under it at local 0, so both
    // rounds start from the same point and differ in scale alone.
    board.transform().SetPosition(container->position());
    board.transform().SetLocalScale(Vec3(scales[k]));
    container->SetParent(&board.transform(), false);
    container->SetLocalPosition(Vec3(0));
    const Vec2 at = world.ScreenOf(world.Strip(0).position());
    const float before = world.Strip(0).position().x;
    world.Press(at);
    world.Hold(at + Vec2(15, 0), 60);
    // Measured in world space. If the finger's world movement were added to the local x as it is,
    // the board's scale would multiply it and the second strip would go 1.8 times as far.
    moved[k] = world.Strip(0).position().x - before;
  }
  EXPECT_GT(moved[0], 0.01f);
  EXPECT_NEAR(moved[1], moved[0], 0.05f * moved[0]);
}

TEST(StencilStrip, AClosestTieGoesToTheLowerChildIndex) {
  StencilPuzzle world;
  world.Input().stencilContainer->SetLocalPosition(Vec3(-0.1f, 0, 0));  // children 1 and 2 tie
  // A comparison that let a later child replace an equally close earlier one would give Strip(2)
  // here.
  EXPECT_EQ(world.Input().GetClosestStencil().get(), &world.Strip(1));
  EXPECT_EQ(world.Input().currentStencil.id, 1);
}

TEST(StencilHandOff, SwipingAwayGivesTheStripBackOrCompletesTheStage) {
  // With one correct stencil the hand-off completes the stage; with two, one is still to be laid
  // and the strip has to come back. The checks that use correct tell the two apart.
  for (const int correct : {1, 2}) {
    StencilWorld world;
    world.levels[0] = MakeLevel({.correctStencilCount = correct}, world.stencilTemplate);
    world.Begin();
    State().currentGameState = GameStates::StencilPuzzle;
    world.LayOne();
    world.Run(60);
    GameObject& laid = *world.Copy();
    // Sets the flag that a press on the laid stencil would set, then calls the hand-off directly,
    // so no pointer movement is involved.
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

    // At 60 frames a second the 1.2 s are 72 frames: after 71 the stencil must still be there, and
    // after 73 it must be gone.
    world.Run(71);
    EXPECT_TRUE(laid.activeSelf());
    world.Run(2);
    EXPECT_FALSE(laid.activeSelf()) << "hidden 1.2 s after the hand-off";
    EXPECT_EQ(laid.transform().parent(), &world.Laid()) << "and still counted";
  }
}

}  // namespace
}  // namespace suntan::game::testing
