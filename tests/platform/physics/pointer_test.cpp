/*
 * Tests how a scripted press travels from the driver through the pointer hit test to the callbacks
 * of the object it lands on. A small scene puts two box targets in front of a camera, and their
 * callbacks append to one shared list of notes, so the contents and order of that list show who
 * was told what. The targets' screen positions are found by projecting them through the main
 * camera, so they follow the lens and screen size instead of being fixed pixels.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace suntan {
namespace {

class PressNotes : public Component {
 public:
  std::vector<std::string>* notes = nullptr;
  void OnPointerDown() override { notes->push_back(gameObject().name() + " down"); }
  void OnPointerUp() override { notes->push_back(gameObject().name() + " up"); }
};

// A camera at the origin looking along +Z at a bottle on the left and a
// stencil on the right of the 540 x 960 screen.
struct PressScene {
  PressScene() {
    GameObject& eye = runtime.CreateObject("Eye");
    eye.set_tag("MainCamera");
    eye.AddComponent<Camera>();
    bottle = AddTarget("Bottle", {-1, 0, 5});
    stencil = AddTarget("Stencil", {1, 0, 5});
    InstallPointerHitTest(runtime);
  }
  BoxCollider* AddTarget(const std::string& name, const Vec3& position) {
    GameObject& object = runtime.CreateObject(name);
    object.transform().SetLocalPosition(position);
    object.AddComponent<BoxCollider>()->size = Vec3(1);
    object.AddComponent<PressNotes>()->notes = &notes;
    return object.GetComponent<BoxCollider>();
  }
  Vec2 ScreenOf(const BoxCollider* target) {
    return Vec2(Camera::main(runtime)->WorldToScreenPoint(target->transform().position()));
  }

  // Members are built in this order, so runtime must stay above driver, which is handed a
  // reference to it.
  Runtime runtime;
  HeadlessDriver driver{runtime};
  std::vector<std::string> notes;
  BoxCollider* bottle = nullptr;
  BoxCollider* stencil = nullptr;
};

TEST(PointerHitTest, PressesReachTheObjectUnderThePointerAndTheReleaseFollowsThePress) {
  PressScene scene;
  const Vec2 onBottle = scene.ScreenOf(scene.bottle);
  const Vec2 onStencil = scene.ScreenOf(scene.stencil);
  EXPECT_LT(onBottle.x, 270) << "the bottle is on the left";
  // The pointer goes down on the bottle and up over the stencil, so a note from the stencil would
  // mean the release was hit-tested afresh. The second press, at x 270, passes midway between the
  // targets, and its release over the stencil must add no note.
  scene.driver.SetScript({{1, PointerAction::Down, onBottle},
                          {3, PointerAction::Move, onStencil},
                          {4, PointerAction::Up, onStencil},
                          {6, PointerAction::Down, {270, 900}},
                          {7, PointerAction::Up, onStencil}});
  scene.driver.Run(8);
  EXPECT_EQ(scene.notes, (std::vector<std::string>{"Bottle down", "Bottle up"}))
      << "released over the stencil, the bottle still gets its release; a press on nothing "
         "goes nowhere";
}

TEST(PointerHitTest, ASwitchedOffColliderTakesNoPress) {
  PressScene scene;
  scene.bottle->set_enabled(false);
  EXPECT_EQ(PointerHit(scene.runtime, scene.ScreenOf(scene.bottle)), nullptr);
  EXPECT_EQ(PointerHit(scene.runtime, scene.ScreenOf(scene.stencil)), &scene.stencil->gameObject());
  scene.bottle->set_enabled(true);
  EXPECT_EQ(PointerHit(scene.runtime, scene.ScreenOf(scene.bottle)), &scene.bottle->gameObject());
}

TEST(PointerHitTest, FindsNothingWithoutACamera) {
  PressScene scene;
  // Taken while the camera is still on: ScreenOf dereferences the main camera, which is gone once
  // its object is inactive.
  const Vec2 onBottle = scene.ScreenOf(scene.bottle);
  Camera::main(scene.runtime)->gameObject().SetActive(false);
  EXPECT_EQ(PointerHit(scene.runtime, onBottle), nullptr);
}

}  // namespace
}  // namespace suntan
