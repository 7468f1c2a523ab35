/*
 * Steps the camera controller's MoveObject frame by frame and checks its timing: first a wait,
 * then an eased move onto the local position and rotation of a reference, then the end of the
 * routine. The last two arguments of a request are the move time and the wait, in seconds. The
 * handle passed with it tells whether the move is still running, and a new request on the same
 * handle replaces the old one. Frame counts are chosen for steps of 1/60 s. The last test covers a
 * prop that turns by itself.
 */
#include <gtest/gtest.h>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

// A started game scene with the level's own opening moves out of the way.
struct MoveWorld : GameWorld {
  MoveWorld() {
    // Must be stored before StartGame, which builds the scene and runs the level set-up in its
    // first frame.
    store().SetInt("currentLevel", 1);
    StartGame();
  }
  double Now() const { return runtime.time().timeAsDouble(); }
  Transform& Of(const Ref<GameObject>& object) { return object->transform(); }
};

TEST(CameraMoves, ZeroMoveTimeJumpsWhenTheWaitEnds) {
  for (const float moveTime : {0.0f, -1.0f}) {
    MoveWorld world;
    CameraController& cameras = Cameras();
    const Vec3 start = world.Of(cameras.stencilBG).localPosition();
    const double requested = world.Now();
    cameras.MoveObject(cameras.stencilBG, cameras.stencilsBGIn, cameras.moveStencilsBG, moveTime,
                       0.5f);

    double arrivedAt = -1;
    // The condition notes the time of the first frame in which the object has left its start,
    // giving up after 100 frames. The jump may come up to one frame after the wait of 0.5 s, but
    // not before it; 1e-9 only absorbs rounding.
    world.driver.RunUntil(
        [&] {
          if (world.Of(cameras.stencilBG).localPosition() == start) return false;
          arrivedAt = world.Now();
          return true;
        },
        100);
    EXPECT_GE(arrivedAt - requested, 0.5 - 1e-9);
    EXPECT_LT(arrivedAt - requested, 0.5 + 1.0 / 60);
    EXPECT_EQ(world.Of(cameras.stencilBG).localPosition(), cameras.stencilsBGIn->localPosition());
    EXPECT_FALSE(cameras.moveStencilsBG.running());
  }
}

TEST(CameraMoves, SecondRequestForTheSameObjectReplacesTheFirst) {
  MoveWorld world;
  CameraController& cameras = Cameras();
  cameras.MoveObject(cameras.sunCream, cameras.sunCreamIn, cameras.moveSunCream, 0.5f, 0.5f);
  cameras.MoveObject(cameras.sunCream, cameras.sunCreamOut, cameras.moveSunCream, 0.5f, 0.5f);
  // 70 frames are about 1.17 s, past the 0.5 s wait and 0.5 s move of the second request. Had the
  // first one gone on as well, the two would pull the object to different places.
  world.driver.Run(70);
  EXPECT_EQ(world.Of(cameras.sunCream).localPosition(), cameras.sunCreamOut->localPosition());
  EXPECT_FALSE(cameras.moveSunCream.running());
}

TEST(CameraMoves, InterruptedMoveHandsOverFromWhereItStands) {
  MoveWorld world;
  CameraController& cameras = Cameras();
  cameras.MoveObject(cameras.sunCream, cameras.sunCreamIn, cameras.moveSunCream, 0.5f, 0.0f);
  world.driver.Run(10);
  const Vec3 halfway = world.Of(cameras.sunCream).localPosition();
  ASSERT_NE(halfway, Vec3(0));
  ASSERT_NE(halfway, cameras.sunCreamIn->localPosition());

  cameras.MoveObject(cameras.sunCream, cameras.sunCreamOut, cameras.moveSunCream, 0.5f, 0.5f);
  // 25 frames are about 0.42 s, still inside the 0.5 s wait. The 40 that follow bring the total to
  // about 1.08 s, past the end of the move.
  world.driver.Run(25);
  EXPECT_EQ(world.Of(cameras.sunCream).localPosition(), halfway) << "still, during the wait";
  world.driver.Run(40);
  EXPECT_EQ(world.Of(cameras.sunCream).localPosition(), cameras.sunCreamOut->localPosition());
}

TEST(CameraMoves, MoveEasesOutAndStandsOnTheReferenceWhenTimeIsUp) {
  MoveWorld world;
  CameraController& cameras = Cameras();
  Transform& camera = world.Of(cameras.camera);
  camera.SetLocalPosition(Vec3(0));
  cameras.zoomOutFinishRef->SetLocalEulerAngles(Vec3(20, 0, 0));
  const double requested = world.Now();
  cameras.MoveObject(cameras.camera, cameras.zoomOutFinishRef, cameras.moveCamera, 1.1f, 0.0f);

  world.driver.RunFrame();
  EXPECT_EQ(camera.localPosition(), Vec3(0)) << "the first pass runs with t = 0";
  std::vector<float> steps;
  float last = 0;
  // The limit of 2 s keeps the loop finite should the move never end.
  while (cameras.moveCamera.running() && world.Now() - requested < 2) {
    world.driver.RunFrame();
    const float travelled = glm::length(camera.localPosition());
    steps.push_back(travelled - last);
    last = travelled;
  }
  // Accepts an end between 1.1 s and 1.1 s plus two frames, as the routine can only finish on a
  // frame.
  EXPECT_NEAR(world.Now() - requested, 1.1 + 1.0 / 60, 1.0 / 60 + 1e-6);
  EXPECT_EQ(camera.localPosition(), cameras.zoomOutFinishRef->localPosition());
  EXPECT_TRUE(Approximately(camera.localRotation(), cameras.zoomOutFinishRef->localRotation()));
  ASSERT_GT(steps.size(), 10u);
  EXPECT_GT(steps[1], steps[steps.size() / 2]) << "most of the way is covered early";
}

TEST(CameraMoves, ObjectAlreadyOnTheReferenceWaitsOutTheMoveTime) {
  MoveWorld world;
  CameraController& cameras = Cameras();
  Transform& background = world.Of(cameras.stencilBG);
  background.SetLocalPosition(cameras.stencilsBGIn->localPosition());
  cameras.MoveObject(cameras.stencilBG, cameras.stencilsBGIn, cameras.moveStencilsBG, 0.5f, 0.0f);
  // 20 frames are about 0.33 s of the 0.5 s move and 40 are about 0.67 s, so the routine is seen
  // on both sides of its end.
  world.driver.Run(20);
  EXPECT_TRUE(cameras.moveStencilsBG.running());
  EXPECT_EQ(background.localPosition(), cameras.stencilsBGIn->localPosition());
  world.driver.Run(20);
  EXPECT_FALSE(cameras.moveStencilsBG.running());
}

TEST(CameraMoves, MovedObjectDestroyedMidwayEndsTheMove) {
  MoveWorld world;
  CameraController& cameras = Cameras();
  cameras.MoveObject(cameras.sunCream, cameras.sunCreamIn, cameras.moveSunCream, 1.0f, 0.0f);
  world.driver.Run(5);
  world.runtime.Destroy(cameras.sunCream.get());
  world.driver.Run(5);
  // Only ten frames of a 1 s move have passed, so the routine ended because its object went away,
  // not because its time was up.
  EXPECT_FALSE(cameras.moveSunCream.running());
}

TEST(RotateProp, SpinsAboutTheVerticalAxisAndKeepsItsTilt) {
  GameWorld world;
  GameObject& prop = world.runtime.CreateObject("Umbrella");
  prop.transform().SetEulerAngles(Vec3(10, 30, 0));
  auto* rotate = prop.AddComponent<Rotate>();
  world.driver.RunFrame();  // Start, then the first turn
  world.driver.Run(59);
  EXPECT_NEAR(rotate->angle.x, 10, 1e-3f);
  // 60 turns in one second add 100 degrees to the starting 30, about 1.67 degrees a frame.
  EXPECT_NEAR(rotate->angle.y, 130, 1e-2f);
  const Vec3 euler = prop.transform().eulerAngles();
  EXPECT_NEAR(euler.x, 10, 1e-2f);
  EXPECT_NEAR(euler.y, 130, 1e-2f);
}

}  // namespace
}  // namespace suntan::game::testing
