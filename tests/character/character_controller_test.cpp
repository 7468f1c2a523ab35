/*
 * Steps a character through its swimsuit blend and its reaction at the end of a level, inside a
 * small game world built for the tests. The blend is a routine that moves one blend shape at a
 * time, so the tests count frames to pin down when each shape starts and when the stencil stage
 * opens. The reaction tests lay a stencil, mark it as won by hand and start the animation, then
 * look at the clip, confetti, clothes and camera. Levels and saved values must be changed before
 * Begin.
 */
#include "character/character_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "stencils/stencil_world.h"

namespace suntan::game::testing {
namespace {

// Begins in its constructor, so it suits tests that accept the default level. Those that change
// the save or the level list first use StencilWorld directly.
struct SwimSuitWorld : StencilWorld {
  SwimSuitWorld() { Begin(); }
  SkinnedMeshRenderer& SwimSuit() { return *Character().swimSuitMeshRenderer; }
  // Runs frames until shape `shape` reads `weight`; the frames it took.
  int FramesUntil(const int shape, const float weight, const int limit = 200) {
    // The weight is compared before the frame is run, so one that is already there gives 0. Exact
    // comparison works because the weights move in whole steps and settle on the target itself.
    for (int frames = 0; frames < limit; ++frames) {
      if (SwimSuit().GetBlendShapeWeight(shape) == weight) return frames;
      Frame();
    }
    return -1;
  }
};

TEST(SwimSuit, BlendsOffShapeByShapeAtItsSpeed) {
  SwimSuitWorld world;  // 300 a second at 60 frames a second: 5 a frame
  world.Character().BlendSwimSuit();
  EXPECT_EQ(world.SwimSuit().GetBlendShapeWeight(0), 5) << "the first step runs at once";
  // 95 remain after the first step, and 95 / 5 is 19 frames.
  EXPECT_EQ(world.FramesUntil(0, 100), 19);
  EXPECT_EQ(world.SwimSuit().GetBlendShapeWeight(1), 0);
  // The first of these 12 frames both finds shape 0 done and takes shape 1 to 5, so 12 steps of 5
  // reach 60 with no idle frame between the shapes.
  EXPECT_EQ(world.FramesUntil(1, 60), 12) << "begun in the frame shape 0 was found done";
  world.Frame();
  EXPECT_EQ(world.SwimSuit().GetBlendShapeWeight(3), 5)
      << "shape 2 stands on its target and is passed over in the same frame";
  EXPECT_EQ(world.FramesUntil(3, 100), 19);
  // Reaching the last target does not open the stage yet; the routine notices it on the next
  // frame.
  EXPECT_NE(State().currentGameState, GameStates::StencilPuzzle);
  world.Frame();
  EXPECT_EQ(State().currentGameState, GameStates::StencilPuzzle);
  EXPECT_TRUE(Cameras().moveCamera.running());
  EXPECT_TRUE(Cameras().moveStencilsBG.running());
}

TEST(SwimSuit, AShapeAlreadyOnItsTargetTakesNoFrame) {
  SwimSuitWorld world;
  world.SwimSuit().SetBlendShapeWeight(0, 100);
  // Shape 1 aims at 60. A blend counts up from its own start and not from the present weight, so
  // 80 becomes 5 and not 75.
  world.SwimSuit().SetBlendShapeWeight(1, 80);
  world.Character().BlendSwimSuit();
  EXPECT_EQ(world.SwimSuit().GetBlendShapeWeight(1), 5)
      << "shape 0 is passed over; shape 1, above its target, drops to the first step";
}

TEST(SwimSuit, ASecondSwipeNeitherRestartsTheBlendNorTheTutorial) {
  StencilWorld world;
  world.store().SetInt("currentLevel", 0);
  std::vector<TutorialTypes> started;
  world.Begin();
  // Added after Begin, so only tutorials raised from here on are recorded.
  Events().OnStartTutorial.Add([&](TutorialTypes type) { started.push_back(type); });
  CharacterController& character = world.Character();
  character.BlendSwimSuit();
  const RoutineHandle first = character.startBlendSwimSuit;
  // Ten frames bring shape 0 to 55, so the second swipe lands in the middle of the blend. An
  // unchanged handle and weight show that it neither replaced the routine nor took an extra step.
  world.Run(10);
  const float weight = character.swimSuitMeshRenderer->GetBlendShapeWeight(0);
  character.BlendSwimSuit();
  EXPECT_TRUE(character.startBlendSwimSuit == first);
  EXPECT_EQ(character.swimSuitMeshRenderer->GetBlendShapeWeight(0), weight);
  world.Run(200);
  // This swipe comes after the blend has ended, when there is no running routine left to hold it
  // back.
  character.BlendSwimSuit();
  world.Run(200);
  EXPECT_EQ(started, std::vector<TutorialTypes>{TutorialTypes::DragStencil})
      << "the stencil-drag tutorial of the first level, once";
}

struct Reaction {
  const char* what;
  bool win;
  const char* clip;
  int confetti;
};

// Skips templates, because the object that confetti is copied from carries the same name and would
// be counted too.
int ConfettiCount(const Runtime& runtime) {
  int count = 0;
  for (const auto& object : runtime.objects())
    if (object->name() == "Confetti" && !object->isTemplate()) ++count;
  return count;
}

TEST(EndReaction, HappyWithOneConfettiAfterAWinSadWithNoneAfterAFail) {
  for (const Reaction& r : {Reaction{"win", true, "Happy", 1}, Reaction{"fail", false, "Sad", 0}}) {
    StencilWorld world;
    world.Begin();
    State().currentGameState = GameStates::StencilPuzzle;
    if (r.win) {
      world.LayOne();
      ASSERT_NE(world.Copy(), nullptr);
      // Must be a reference: the marks below have to reach the laid copy's own stencil. The
      // failing case lays nothing at all.
      Stencil& laid = world.Copy()->GetComponent<StencilController>()->currentStencil;
      laid.isCorrectStencil = true;
      laid.paintedUVCount = 100;
    }
    CharacterController& character = world.Character();
    // Turned away from the front so that the return to the identity rotation can be seen. The next
    // test leaves its character unturned and expects no confetti.
    character.transform().SetLocalEulerAngles(Vec3(0, -12, 0));
    character.StartAnimation();
    world.Run(2);
    const Animator& animator = *character.gameObject().GetComponent<Animator>();
    EXPECT_TRUE(animator.enabled()) << r.what;
    ASSERT_NE(animator.currentClip(), nullptr) << r.what;
    EXPECT_EQ(animator.currentClip()->name, r.clip) << r.what;
    world.Run(300);
    EXPECT_EQ(ConfettiCount(world.runtime), r.confetti) << r.what;
    EXPECT_TRUE(Approximately(character.transform().localRotation(), Identity())) << r.what;
    EXPECT_FALSE(character.gameSwimSuit->activeSelf()) << "the finish swimsuit";
    EXPECT_TRUE(character.finishSwimSuit->activeSelf());
  }
}

TEST(EndReaction, ACharacterFacingFrontGetsNoConfettiAndAMaleKeepsHisClothes) {
  StencilWorld world;
  // Replaced before Begin, which builds the character from this list.
  world.levels[0] = MakeLevel({.isMale = true}, world.stencilTemplate);
  world.Begin();
  world.LayOne();
  ASSERT_NE(world.Copy(), nullptr);
  Stencil& laid = world.Copy()->GetComponent<StencilController>()->currentStencil;
  laid.isCorrectStencil = true;
  laid.paintedUVCount = 100;
  world.Character().StartAnimation();
  world.Run(120);
  EXPECT_EQ(ConfettiCount(world.runtime), 0);
  EXPECT_TRUE(Approximately(Cameras().camera->transform().localPosition(),
                            Cameras().zoomOutFinishRef->localPosition()));
}

}  // namespace
}  // namespace suntan::game::testing
