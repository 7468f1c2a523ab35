/*
 * Checks the score of the stencils laid under the container, the switching of their colliders and
 * the shadow flags of a strip stencil. Lay puts stencils straight under the container instead of
 * carrying them there, so a test can pick the id, the correctness and the counts it needs.
 */
#include "stencils/target_stencil_container_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stencils/stencil_world.h"

namespace suntan::game::testing {
namespace {

struct LaidStencil {
  int id;
  bool correct;
  float painted;
  // The default of 100 lets the painted count be read as a percentage.
  float paintable = 100;
};

struct ScoreCase {
  const char* what;
  std::vector<LaidStencil> laid;
  float accuracy;
};

GameObject& Lay(StencilWorld& world, const LaidStencil& laid) {
  GameObject& object = world.runtime.CreateObject("Laid", &world.Laid());
  object.AddComponent<BoxCollider>();
  // A reference, so the values land in the component itself and not in a copy.
  Stencil& record = object.AddComponent<StencilController>()->currentStencil;
  record.id = laid.id;
  record.isCorrectStencil = laid.correct;
  record.paintedUVCount = laid.painted;
  record.paintableUVCount = laid.paintable;
  return object;
}

TEST(LaidStencils, AccuracyIsTheMeanCreamedShareOfTheCorrectOnes) {
  // Each share is capped at 1 and the sum is divided by the number laid, wrong ones included: 80
  // of 100 beside a wrong one gives (0.8 + 0) / 2 = 0.4. A repeated id, or one outside the level,
  // adds nothing but still counts in the divisor.
  const ScoreCase cases[] = {
      {"none laid", {}, 0},
      {"correct 80 of 100 and a wrong one", {{0, true, 80}, {1, false, 100}}, 0.4f},
      {"painted past its count", {{0, true, 150}}, 1},
      {"the same correct one twice", {{0, true, 100}, {0, true, 100}}, 0.5f},
      {"a correct one left unpainted", {{0, true, 0}, {1, true, 100}}, 0.5f},
      {"an id outside the level", {{9, true, 100}, {0, true, 50}}, 0.25f},
      {"a negative id", {{-1, true, 100}}, 0},
  };
  for (const ScoreCase& c : cases) {
    // A new world for each case, or the laid stencils would pile up from one case to the next.
    StencilWorld world;
    world.Begin();
    for (const LaidStencil& laid : c.laid) Lay(world, laid);
    EXPECT_FLOAT_EQ(world.Container().ControlTargetStencil(), c.accuracy) << c.what;
  }
}

TEST(LaidStencils, AnIdOutsideTheLevelIsLoggedAndScoresNothing) {
  StencilWorld world;
  world.Begin();
  // The ids of this level run from 0 to 2, so 3 is the first one outside.
  Lay(world, {3, true, 100});
  EXPECT_EQ(world.Container().ControlTargetStencil(), 0);
  EXPECT_TRUE(world.LoggedContaining("laid stencil id 3 is outside the level's 3 stencils"));
}

TEST(LaidStencils, HiddenStencilsStillCountAndTheirCollidersSwitch) {
  StencilWorld world;
  world.Begin();
  Lay(world, {0, true, 100});
  GameObject& hidden = Lay(world, {1, false, 0});
  hidden.SetActive(false);
  // One full share over two laid stencils. Leaving out the hidden one would give 1 / 1 = 1.
  EXPECT_FLOAT_EQ(world.Container().ControlTargetStencil(), 0.5f);

  world.Container().SetActiveStencilCollider(false);
  // The hidden stencil is among these children, so its collider must switch as well.
  for (Transform* child : world.Laid().children())
    EXPECT_FALSE(child->gameObject().GetComponent<BoxCollider>()->enabled());
  world.Container().SetActiveStencilCollider(true);
  for (Transform* child : world.Laid().children())
    EXPECT_TRUE(child->gameObject().GetComponent<BoxCollider>()->enabled());
}

TEST(StripStencils, ShadowsFollowTheFlag) {
  StencilWorld world;
  world.Begin();
  auto* stencil = world.Strip(0).gameObject().GetComponent<StencilController>();
  auto* renderer = stencil->stencilMeshObj->GetComponent<MeshRenderer>();
  EXPECT_FALSE(renderer->castShadows) << "the strip switches them off";
  EXPECT_FALSE(renderer->receiveShadows);
  stencil->SetActiveShadow(true);
  EXPECT_TRUE(renderer->castShadows);
  EXPECT_TRUE(renderer->receiveShadows);
}

}  // namespace
}  // namespace suntan::game::testing
