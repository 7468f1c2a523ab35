/*
 * Checks how the highlight's alpha steps down and back up, by running a StencilWorld frame by
 * frame and collecting the values it passes through. Three tests start the pulse directly and the
 * last one starts it by a carry, so both the stepping and its link to the pointer are covered.
 */
#include "stencils/referance_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "stencils/stencil_world.h"

namespace suntan::game::testing {
namespace {

struct Highlight : StencilWorld {
  Highlight() {
    Begin();
    State().currentGameState = GameStates::StencilPuzzle;
    Input().referance->SetActive(true);
  }
  ReferanceController& Pulse() { return *ReferanceController::instance; }
  float Alpha() { return Input().referance->GetComponent<MeshRenderer>()->material()->color.a; }
  // The alpha each time it changes, over `seconds`.
  std::vector<float> Steps(const float seconds) {
    std::vector<float> steps{Alpha()};
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      Frame();
      if (Alpha() != steps.back()) steps.push_back(Alpha());
    }
    return steps;
  }
};

void ExpectSteps(const std::vector<float>& steps, const std::vector<float>& expected) {
  // A wrong length returns here, before the loop can index past the shorter list.
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], expected[i], 1e-5f) << i;
}

TEST(ReferenceHighlight, EachHalfOfThePulseHasDurationOverSmoothnessSteps) {
  Highlight world;  // duration 1, smoothness 0.25, alpha 0.8
  world.Pulse().StartColorChange();
  ExpectSteps(world.Steps(2.1f), {0.8f, 0.6f, 0.4f, 0.2f, 0, 0.2f, 0.4f, 0.6f, 0.8f});
}

TEST(ReferenceHighlight, SmoothnessPastTheDurationAlternatesTheEnds) {
  Highlight world;
  world.Pulse().duration = 0.2f;
  world.Pulse().smoothness = 0.25f;
  world.Pulse().StartColorChange();
  // Half a pulse is shorter than one step, so each wait of 0.25 s jumps to the other end: four
  // jumps fit in 1.1 s.
  ExpectSteps(world.Steps(1.1f), {0.8f, 0, 0.8f, 0, 0.8f});
}

TEST(ReferenceHighlight, StopFreezesTheColourAndLeavingThePuzzleEndsAfterThePulse) {
  Highlight world;
  world.Pulse().StartColorChange();
  // 40 frames are about 0.67 s, between the second and the third step, so the pulse is stopped
  // part way down.
  world.Run(40);
  world.Pulse().StopColorChange();
  const float frozen = world.Alpha();
  world.Run(120);
  EXPECT_EQ(world.Alpha(), frozen);

  world.Pulse().StartColorChange();
  State().currentGameState = GameStates::SunCreamPaint;
  // 3 s have room for twelve steps, but seven changes are seen: the running pulse plays on and no
  // second one follows.
  ExpectSteps(world.Steps(3), {0.8f, 0.6f, 0.4f, 0.2f, 0, 0.2f, 0.4f, 0.6f});
}

TEST(ReferenceHighlight, TheCarryShowsItAndTheDropHidesIt) {
  Highlight world;
  world.Input().referance->SetActive(false);
  world.Lift();
  EXPECT_TRUE(world.Input().referance->activeSelf());
  // 20 frames are longer than one step of 0.25 s, so the alpha must have dropped at least once.
  world.Hold(world.OnTarget(), 20);
  EXPECT_LT(world.Alpha(), 0.8f) << "pulsing";
  world.Release();
  EXPECT_FALSE(world.Input().referance->activeSelf());
}

}  // namespace
}  // namespace suntan::game::testing
