// The first level's tutorials on the authored scene, played by a finger:
// what the player is told after a "Skip" and after a drop off the target.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "character/character_controller.h"
#include "flow/authored_game.h"
#include "flow/camera_controller.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/text_label.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"

namespace suntan::game::testing {
namespace {

constexpr const char* kPanel = "Canvas/TutorialPanel/SwipeTutorialPanel";

struct FingerGame : AuthoredGameRun {
  FingerGame() {
    driver.SetPointerHook([this](int64_t, PointerSample& sample) { sample = finger; });
  }
  // The words on screen, or "" while no swipe-style tutorial shows.
  std::string Told() {
    GameObject* panel = runtime.Find(kPanel);
    GameObject* label = runtime.Find(std::string(kPanel) + "/Hint/Label");
    GameObject* skip = runtime.Find(std::string(kPanel) + "/Skip");
    if (!panel || !panel->activeInHierarchy() || !label || !label->activeInHierarchy() || !skip ||
        !skip->activeInHierarchy())
      return "";
    return label->GetComponent<TextLabel>()->text;
  }
  bool RunUntil(const std::function<bool()>& done, const int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      driver.RunFrame();
    }
    return done();
  }
  Vec2 RaisedStencilOnScreen() {
    const Transform* strip = InteractionController::instance->stencilContainer.get();
    for (const Transform* child : strip->children())
      if (child->gameObject().GetComponent<StencilController>()->isStencilActive)
        return Vec2(Camera::main(runtime)->WorldToScreenPoint(child->position()));
    return Vec2(-1);
  }
  GameStates State() { return LevelController::instance->currentGameState; }

  PointerSample finger;
};

struct FirstLevel : ::testing::Test, FingerGame {
  void SetUp() override { StartLevel(0, 0); }
};

// "Skip" on "Swipe down" does what the swipe does, so the next step (and
// its own words) follows instead of a screen that says nothing.
TEST_F(FirstLevel, SkipOnTheSwimSuitTakesItOffAndTheStencilTutorialFollows) {
  ASSERT_TRUE(RunUntil([&] { return Told() == "Swipe down"; }, 120));
  Click(std::string(kPanel) + "/Skip");
  EXPECT_TRUE(RunUntil([&] { return State() == GameStates::StencilPuzzle; }, 240));
  EXPECT_TRUE(RunUntil([&] { return Told() == "Drag the stencil onto the skin"; }, 240));
}

// The stencil hand and its "Skip" hide at the lift; a drop off the body
// sends the copy back, and they come back with it.
TEST_F(FirstLevel, TheStencilTutorialComesBackAfterADropOffTheTarget) {
  Click(std::string(kPanel) + "/Skip");
  ASSERT_TRUE(RunUntil([&] { return Told() == "Drag the stencil onto the skin"; }, 480));
  driver.Run(30);
  finger = {true, RaisedStencilOnScreen()};
  driver.RunFrame();
  // Up towards the body lifts it; then aside, off the body, before letting go.
  for (int i = 0; i < 30; ++i) {
    finger.position += i < 8 ? Vec2(0, 10) : Vec2(-11, 0);
    driver.RunFrame();
    if (i >= 8) {
      EXPECT_EQ(Told(), "") << "hidden while the stencil is carried, frame " << i;
    }
  }
  ASSERT_TRUE(InteractionController::instance->isDropped) << "the stencil was lifted";
  finger.down = false;
  driver.RunFrame();
  EXPECT_EQ(InteractionController::instance->LaidStencil(), nullptr) << "not laid";
  EXPECT_TRUE(RunUntil([&] { return Told() == "Drag the stencil onto the skin"; }, 180));
  EXPECT_TRUE(runtime.Find("Canvas/TutorialPanel/HandIcon")->activeInHierarchy());
}

// The one-time slide hint waits for the strip to be in view, and says
// nothing while the stencil asked for is the raised one: on the second level
// (a wrong heart raised) it shows once the strip has come in; on the fifth
// (the moon asked for is raised) it does not show.
TEST(SlideHint, ShowsOnceTheStripIsInViewAndOnlyWhileTheRaisedStencilIsWrong) {
  struct Case {
    int level;
    bool shows;
  };
  for (const Case& c : {Case{1, true}, Case{4, false}}) {
    SCOPED_TRACE(c.level);
    FingerGame game;
    game.StartLevel(c.level, c.level);
    if (c.level == 1) {  // the swimsuit first
      LevelCreater::instance->character->GetComponent<CharacterController>()->BlendSwimSuit();
    }
    bool shown = false;
    for (int frame = 0; frame < 600 && !shown; ++frame) {
      game.driver.RunFrame();
      if (game.Told() != "Slide the strip to pick a stencil") continue;
      shown = true;
      EXPECT_FALSE(CameraController::instance->moveStencilsBG.running()) << "the strip is in";
      const Vec2 raised = game.RaisedStencilOnScreen();
      EXPECT_GT(raised.y, 0);
      const Transform* strip = InteractionController::instance->stencilContainer.get();
      for (const Transform* child : strip->children()) {
        if (!child->gameObject().GetComponent<StencilController>()->isStencilActive) continue;
        EXPECT_FALSE(LevelCreater::instance->CurrentLevel()
                         ->stencils[child->GetSiblingIndex()]
                         .isCorrectStencil)
            << "the raised stencil is a wrong one";
      }
    }
    EXPECT_EQ(shown, c.shows);
  }
}

}  // namespace
}  // namespace suntan::game::testing
