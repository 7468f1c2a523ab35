#include <gtest/gtest.h>

#include "app/type_registration.h"
#include "flow/camera_controller.h"
#include "flow/event_manager.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "flow/pause_controller.h"
#include "hud/canvas_controller.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/paint/paint_stream.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_types.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/services/preference_store.h"
#include "platform/ui/ui_types.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"
#include "stencils/target_stencil_container_controller.h"
#include "suncream/drag_handler.h"
#include "support/game_runtime.h"

namespace suntan::game::testing {
namespace {

// One simulated step. Seconds() turns a time into steps with lround, so 0.7 s is 42 frames even if
// the division lands slightly below 42, where a plain cast would drop one.
constexpr double kFrame = 1.0 / 60.0;

// The bottle as the game scene places it, under the zoomed-in camera, over a
// floor the stream can hit, with one laid stencil and the controllers it
// talks to. The pointer is driven by hand, frame by frame.
struct BottleWorld {
  // The level number can be set only after BuildScene, which creates the canvas. It is 1 because a
  // drag on level 0 leaves the game state alone. The closing frame lets the components finish
  // their first-frame steps before a test presses anything.
  BottleWorld() {
    suntan::testing::SetUpGameRuntime(runtime, registry);
    InstallPointerHitTest(runtime);
    runtime.BuildScene([this] { Build(); });
    canvas->currentLevel = 1;
    Frames(1);
  }
  // The echo setting belongs to the log as a whole rather than to this world, so it is left
  // switched on for whatever runs next in the process.
  ~BottleWorld() { Log::SetEchoToStderr(true); }

  void Build() {
    runtime.CreateObject("EventManager").AddComponent<EventManager>();
    level = runtime.CreateObject("LevelController").AddComponent<LevelController>();
    canvas = runtime.CreateObject("Canvas").AddComponent<CanvasController>();
    creater = runtime.CreateObject("LevelCreater").AddComponent<LevelCreater>();

    GameObject& cameraObject = runtime.CreateObject("MainCamera");
    cameraObject.set_tag("MainCamera");
    cameraObject.transform().SetLocalPosition(Vec3(0, 2.1f, -1.9f));
    cameraObject.transform().SetLocalEulerAngles(Vec3(42, 0, 0));
    camera = cameraObject.AddComponent<Camera>();

    GameObject& space = runtime.CreateObject("SunCreamSpace");
    // The 90 degree pitch makes local y run along world z and local z run down world y. The
    // bottle's local (0.35, -0.3, 0.55) is therefore world (0.35, 1.15, -0.3), and its own -90
    // pitch cancels this one, so it stands upright at rest. Test positions are in this local
    // space.
    space.transform().SetLocalPosition(Vec3(0, 1.7f, 0));
    space.transform().SetLocalEulerAngles(Vec3(90, 0, 0));
    bottle = &runtime.CreateObject("SunCream", &space.transform());
    bottle->transform().SetLocalPosition(Vec3(0.35f, -0.3f, 0.55f));
    bottle->transform().SetLocalEulerAngles(Vec3(-90, 0, 0));
    auto mesh = std::make_shared<Mesh>(Mesh::Box(Vec3(0.1f)));
    // The cream blend is a blend shape weight, so the mesh needs a shape at index 0, the one
    // CreamBlend() reads. Its offsets are zero: the weight is checked, not the deformation.
    mesh->blendShapes.push_back({"Squeeze", std::vector<Vec3>(mesh->vertex_count()), {}});
    bottle->AddComponent<SkinnedMeshRenderer>()->mesh = mesh;
    bottleCollider = bottle->AddComponent<BoxCollider>();
    bottleCollider->size = Vec3(0.14f, 0.3f, 0.14f);
    drag = bottle->AddComponent<DragHandler>();
    particle = &runtime.CreateObject("Particle", &bottle->transform());
    particle->transform().SetLocalPosition(Vec3(0, 0.2f, 0));
    // The particle object, its two components and the circle all start switched off, so
    // StreamShown() can turn true only because something switched them on during the hold.
    particle->SetActive(false);
    marker = particle->AddComponent<ParticleController>();
    marker->set_enabled(false);
    marker->distance = 0.01f;
    stream = particle->AddComponent<PaintStream>();
    stream->set_enabled(false);
    circle = &runtime.CreateObject("CreamMarker");
    circle->SetActive(false);
    marker->circle = circle;
    drag->particle = particle;
    drag->circle = circle;
    // Blend weight gained per second of holding: 0.5 s gives about 50, and 1 s reaches the full
    // 100.
    drag->sunCreamSpeed = 100;

    GameObject& floor = runtime.CreateObject("Floor");
    floor.transform().SetLocalPosition(Vec3(0, 0.6f, 0));
    // The box is 0.2 high and centred at 0.6, so its top is at 0.7. The marker test relies on that
    // height plus the marker's distance of 0.01.
    floor.AddComponent<BoxCollider>()->size = Vec3(10, 0.2f, 10);

    GameObject& cameras = runtime.CreateObject("CameraController");
    cameras.AddComponent<CameraController>()->sunCreamCollider = bottleCollider;

    GameObject& container = runtime.CreateObject("TargetStencilContainer");
    container.AddComponent<TargetStencilContainerController>();
    laidStencil = &runtime.CreateObject("LaidStencil", &container.transform());
    laidCollider = laidStencil->AddComponent<BoxCollider>();
    laidRecord = laidStencil->AddComponent<StencilController>();
    laidRecord->currentStencil.isCorrectStencil = true;
    // With 100 open points, a painted count reads directly as a percentage: 50 painted is an
    // accuracy of 0.5.
    laidRecord->currentStencil.paintableUVCount = 100;
    canvas->doneButton = &runtime.CreateObject("Done");

    auto* interaction = runtime.CreateObject("Interaction").AddComponent<InteractionController>();
    interaction->set_enabled(false);  // only its hand-off is wanted here
    interaction->currentStencilObject = laidStencil;
  }

  // Taken from the bottle's present position, so Press() also hits a bottle that is still gliding
  // home.
  Vec2 BottleOnScreen() const {
    return Vec2(camera->WorldToScreenPoint(bottle->transform().position()));
  }
  void Frames(const int count) {
    for (int i = 0; i < count; ++i) {
      runtime.SetPointer(pointer);
      runtime.Step(kFrame);
    }
  }
  void Seconds(const double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
  void Press() {
    pointer = {true, BottleOnScreen()};
    Frames(1);
  }
  void MoveBy(const Vec2& pixels) {
    pointer.position += pixels;
    Frames(1);
  }
  // The position is kept, so the pointer is let go where the last move left it.
  void Release() {
    pointer.down = false;
    Frames(1);
  }
  // Frames until the bottle is back where it was pressed.
  int RunHome() {
    // Needs an accepted press first, since that is what sets startPos. The distance must become
    // exactly zero, so the glide has to land on the spot and not merely near it. The 600 frame
    // cap, ten seconds, ends the loop if it never does.
    int frames = 0;
    while (glm::length(bottle->transform().localPosition() - drag->startPos) > 0 && frames < 600) {
      Frames(1);
      ++frames;
    }
    return frames;
  }

  bool StreamShown() const {
    return particle->activeSelf() && marker->enabled() && stream->enabled();
  }
  float CreamBlend() const {
    return bottle->GetComponent<SkinnedMeshRenderer>()->GetBlendShapeWeight(0);
  }
  // The level creater's count of used stencils goes up as a stencil is sent on, so it serves as
  // the number of swipes.
  int swipes() const { return creater->usedStencilCount; }

  // Members are destroyed in reverse order, so the references below go before the runtime whose
  // objects they point to.
  Runtime runtime;
  TypeRegistry registry;
  ScopedLogSink sink{[](LogLevel, std::string_view) {}};
  PointerSample pointer;

  Ref<LevelController> level;
  Ref<CanvasController> canvas;
  Ref<LevelCreater> creater;
  Ref<Camera> camera;
  Ref<GameObject> bottle;
  Ref<BoxCollider> bottleCollider;
  Ref<DragHandler> drag;
  Ref<GameObject> particle;
  Ref<ParticleController> marker;
  Ref<PaintStream> stream;
  Ref<GameObject> circle;
  Ref<GameObject> laidStencil;
  Ref<BoxCollider> laidCollider;
  Ref<StencilController> laidRecord;
};

TEST(SunCreamBottle, APressTiltsItAndTheDragLiftsItOntoThePaintingPlane) {
  struct Case {
    int currentLevel;
    GameStates whileDragged;
  };
  for (const Case c : {Case{1, GameStates::SunCreamPaint}, Case{0, GameStates::StencilPuzzle}}) {
    SCOPED_TRACE(c.currentLevel);
    BottleWorld world;
    world.canvas->currentLevel = c.currentLevel;
    world.level->currentGameState = GameStates::StencilPuzzle;
    // Starts off the painting plane, at z 0.3 instead of 0.55, so that both the jump to the plane
    // and the return to the old z are visible.
    world.bottle->transform().SetLocalPosition(Vec3(0.35f, -0.3f, 0.3f));
    const Vec3 home = world.bottle->transform().localPosition();
    world.Press();
    ASSERT_TRUE(world.drag->isDragging);
    EXPECT_EQ(world.drag->startPos, home);
    EXPECT_FALSE(world.laidCollider->enabled()) << "laid stencils cannot be pressed meanwhile";
    EXPECT_TRUE(world.drag->rotate.running());
    // Read after the single frame of the press: the lift is complete by then, not a glide over
    // several frames.
    const Vec3 lifted = world.bottle->transform().localPosition();
    EXPECT_NEAR(lifted.x, home.x, 1e-4f);
    EXPECT_NEAR(lifted.y, home.y + world.drag->objectUpDistance, 1e-4f);
    EXPECT_EQ(lifted.z, 0.55f);
    EXPECT_EQ(world.level->currentGameState, c.whileDragged);

    world.MoveBy(Vec2(-60, 80));
    EXPECT_LT(world.bottle->transform().localPosition().x, lifted.x);
    EXPECT_GT(world.bottle->transform().localPosition().y, lifted.y);
    world.Seconds(5);
    EXPECT_FALSE(world.drag->rotate.running());
    EXPECT_TRUE(
        Approximately(world.bottle->transform().localRotation(), FromEuler(Vec3(90, 35, 60))));

    world.Release();
    EXPECT_EQ(world.level->currentGameState, GameStates::StencilPuzzle);
    EXPECT_TRUE(world.laidCollider->enabled());
    world.RunHome();
    // RunHome() waits for the position alone; the extra time lets the turn back to upright finish
    // too.
    world.Seconds(5);
    EXPECT_EQ(world.bottle->transform().localPosition(), home) << "back to the z it had";
    EXPECT_TRUE(
        Approximately(world.bottle->transform().localRotation(), FromEuler(Vec3(-90, 0, 0))));
    EXPECT_TRUE(world.bottleCollider->enabled());
    EXPECT_EQ(world.swipes(), 0);
  }
}

TEST(SunCreamBottle, TheStreamShowsSixTenthsOfASecondIntoAHold) {
  struct Case {
    double held;
    bool videoRecord;
    bool stream;
    bool circle;
  };
  // The rows lie on either side of the 0.6 s delay. Recording a video hides the circle but leaves
  // the stream.
  const Case cases[] = {
      {0.5, false, false, false},
      {0.7, false, true, true},
      {0.7, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    BottleWorld world;
    world.canvas->isVideoRecord = c.videoRecord;
    world.Press();
    world.Seconds(c.held);
    EXPECT_EQ(world.StreamShown(), c.stream);
    EXPECT_EQ(world.circle->activeSelf(), c.circle);
    world.Release();
    EXPECT_FALSE(world.particle->activeSelf());
    EXPECT_FALSE(world.marker->enabled());
    EXPECT_FALSE(world.stream->enabled());
    EXPECT_FALSE(world.circle->activeSelf());
    // Runs past the 0.6 s mark of the press. In the 0.5 s row the delay was still pending at the
    // release, so this is where a stream that ignored the release would appear.
    world.Seconds(1);
    EXPECT_FALSE(world.StreamShown()) << "a late stream routine finds the bottle let go";
  }
}

TEST(SunCreamBottle, TheMarkerSitsWhereTheStreamMeetsTheSurface) {
  BottleWorld world;
  world.Press();
  world.Seconds(3);
  ASSERT_TRUE(world.StreamShown());
  const Vec3 placed = world.circle->transform().position();
  EXPECT_NEAR(placed.y, 0.7f + 0.01f, 1e-4f);
  EXPECT_LT(placed.x, world.particle->transform().position().x) << "the tilted stream leans left";
}

TEST(SunCreamBottle, TheCreamBlendGrowsInWholeStepsAndStartsAgainAtEveryPress) {
  BottleWorld world;
  world.Press();
  world.Seconds(0.5);
  const float half = world.CreamBlend();
  // One frame adds 100 / 60, about 1.7, so a tolerance of 2 allows for the extra frame that
  // Press() itself runs.
  EXPECT_NEAR(half, 50, 2);
  EXPECT_EQ(half, std::trunc(half));
  world.Seconds(1);
  EXPECT_EQ(world.CreamBlend(), 100);
  EXPECT_FALSE(world.drag->startBlendSunCream.running());
  world.Release();
  EXPECT_EQ(world.CreamBlend(), 0);
  EXPECT_EQ(world.drag->startBlendSunCream, RoutineHandle());
  world.RunHome();
  world.Press();
  world.Seconds(0.2);
  // About 20 after 0.2 s shows that the growth restarted from zero instead of carrying on from the
  // earlier 100.
  EXPECT_NEAR(world.CreamBlend(), 20, 2);
}

TEST(SunCreamBottle, APressWithAFullSliderIsIgnoredButItsReleaseStillActs) {
  BottleWorld world;
  world.canvas->sliderValue = 1;
  // Set by hand because the ignored press will not change it; otherwise the return to
  // StencilPuzzle at the release would prove nothing.
  world.level->currentGameState = GameStates::SunCreamPaint;
  const Vec3 home = world.bottle->transform().localPosition();
  world.Press();
  EXPECT_FALSE(world.drag->isDragging);
  EXPECT_FALSE(world.drag->rotate.running());
  EXPECT_EQ(world.bottle->transform().localPosition(), home);
  world.Seconds(1);
  EXPECT_FALSE(world.StreamShown());
  world.Release();
  EXPECT_EQ(world.level->currentGameState, GameStates::StencilPuzzle);
  EXPECT_TRUE(world.laidCollider->enabled());
  EXPECT_FALSE(world.bottleCollider->enabled()) << "not again for this stencil";
}

// The slider is full from `fullAfter` seconds after the bottle is home.
// Past both checks the bar can still fill (the count runs behind the cream):
// the stencil then goes on by itself, once, rather than wait for a press.
TEST(SunCreamBottle, TheSwipeAwayStartsAtTheChecksOrAsSoonAsALateBarIsFull) {
  struct Case {
    double fullAfter;  // < 0: full already at the release
    double swipedAt;   // seconds after home
  };
  // The checks fall 0.5 s and 1.5 s after home. A bar full at 0.3 waits for the first, one full at
  // 0.7 or 1.2 has missed it and waits for the second, and one full at 1.6 or 2.4 is acted on at
  // once.
  const Case cases[] = {{-1, 0.5}, {0.3, 0.5}, {0.7, 1.5}, {1.2, 1.5}, {1.6, 1.6}, {2.4, 2.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullAfter);
    BottleWorld world;
    world.Press();
    world.Seconds(0.5);
    if (c.fullAfter < 0) world.canvas->sliderValue = 1;
    world.Release();
    world.RunHome();
    double t = 0;
    double swipedAt = -1;
    // Keeps running to 3 s after the swipe has been seen, so that a second swipe of the same
    // stencil would show in the final count.
    while (t < 3) {
      if (c.fullAfter >= 0 && t >= c.fullAfter) world.canvas->sliderValue = 1;
      world.Frames(1);
      t += kFrame;
      if (swipedAt < 0 && world.swipes() > 0) swipedAt = t;
    }
    EXPECT_NEAR(swipedAt, c.swipedAt, 2.5 * kFrame);
    EXPECT_EQ(world.swipes(), 1);
  }
}

TEST(SunCreamBottle, ABarThatNeverFillsLeavesTheStencilWhereItIs) {
  BottleWorld world;
  world.Press();
  world.Seconds(0.5);
  // Below the full value of 1, so neither the timed checks nor the later watch may act, even 5 s
  // after home.
  world.canvas->sliderValue = 0.8f;
  world.Release();
  world.RunHome();
  world.Seconds(5);
  EXPECT_EQ(world.swipes(), 0);
}

// A bar that fills under the pause menu (the count finishing its pass) keeps
// the stencil where it is until the game goes on, so the player sees it go.
TEST(SunCreamBottle, ABarThatFillsWhilePausedSendsTheStencilOnOnlyAfterTheResume) {
  BottleWorld world;
  auto* pause = world.runtime.CreateObject("Pause").AddComponent<PauseController>();
  world.Press();
  world.Seconds(0.5);
  world.canvas->sliderValue = 0.8f;
  world.Release();
  world.RunHome();
  world.Seconds(2);  // past both checks
  pause->Pause();
  world.canvas->sliderValue = 1;
  world.Seconds(2);
  EXPECT_EQ(world.swipes(), 0) << "not behind the pause menu";
  pause->Resume();
  world.Frames(2);
  EXPECT_EQ(world.swipes(), 1);
}

// "Done" is there from half a bar while the bottle is let go; it sends the
// stencil on with what was creamed, which scores below a fully creamed one.
// Below half it is not offered (a stencil sent on nearly bare), nor with a
// full bar, whose release sends the stencil on by itself.
TEST(SunCreamBottle, DoneIsOfferedFromHalfABarAndSendsThePartlyCreamedStencilOn) {
  struct Case {
    float painted;  // of the 100 the stencil leaves open
    bool shown;
  };
  const Case cases[] = {{0, false}, {17, false}, {29, false}, {49, false},
                        {50, true}, {90, true},  {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.painted);
    BottleWorld world;
    world.creater->levels.resize(1);
    world.creater->levels[0].stencils.resize(1);
    world.laidRecord->currentStencil.paintedUVCount = c.painted;
    world.canvas->sliderValue = c.painted / 100;
    world.Press();
    EXPECT_FALSE(world.canvas->doneButton->activeSelf()) << "not while the bottle is held";
    world.Release();
    EXPECT_EQ(world.canvas->doneButton->activeSelf(), c.shown);
    world.drag->SendStencilOn();
    world.drag->SendStencilOn();
    EXPECT_EQ(world.swipes(), c.shown ? 1 : 0) << "sent on once, and only from half a bar";
    world.Frames(1);
    if (c.shown) {
      EXPECT_FALSE(world.canvas->doneButton->activeSelf()) << "gone once the stencil is sent";
      EXPECT_FLOAT_EQ(TargetStencilContainerController::instance->ControlTargetStencil(),
                      c.painted / 100);
    }
    // A full bar sends the stencil on after the glide home; "Done" never shows meanwhile.
    for (int frame = 0; frame < 150 && c.painted == 100; ++frame) {
      world.Frames(1);
      ASSERT_FALSE(world.canvas->doneButton->activeSelf()) << frame;
    }
  }
}

// A player who lets go and grabs the bottle again at once: it follows the
// finger rather than being pulled back by the glide home, and it rests where
// it rested before, not where it was caught.
TEST(SunCreamBottle, GrabbedOnItsWayHomeItFollowsTheFingerAndRestsAtHome) {
  BottleWorld world;
  world.bottle->transform().SetLocalPosition(Vec3(0.35f, -0.3f, 0.3f));
  const Vec3 home = world.bottle->transform().localPosition();
  world.Press();
  // Twenty moves carry the bottle 160 pixels left and 200 up, far enough that three frames of
  // gliding leave it well short of home.
  for (int i = 0; i < 20; ++i) world.MoveBy(Vec2(-8, 10));
  world.Release();
  world.Frames(3);  // gliding home
  world.Press();
  // Taken after the second press, so it includes that press's lift; what is compared below is the
  // drag alone.
  const Vec3 caught = world.bottle->transform().localPosition();
  for (int i = 0; i < 20; ++i) world.MoveBy(Vec2(-8, 10));
  const Vec3 dragged = world.bottle->transform().localPosition();
  EXPECT_LT(dragged.x, caught.x - 0.05f) << "the bottle follows the finger";
  EXPECT_GT(dragged.y, caught.y + 0.05f);
  world.Release();
  world.RunHome();
  world.Seconds(2);
  EXPECT_EQ(world.drag->startPos, home);
  EXPECT_EQ(world.bottle->transform().localPosition(), home);
}

// While a laid stencil waits for its cream, a press anywhere but on a button
// takes the bottle to the finger, so a rub begun on the skin creams at once;
// the finger's lift lets it go home. Before a stencil is laid (the bottle's
// collider off) and with a full bar a press leaves it alone.
TEST(SunCreamBottle, APressOnTheBodyTakesTheBottleToTheFinger) {
  struct Case {
    const char* name;
    bool colliderOn;
    float slider;
    bool taken;
  };
  const Case cases[] = {{"beside the stencil", true, 0.3f, true},
                        {"before a stencil is laid", false, 0, false},
                        {"with the bar full", true, 1, false}};
  // Where a bottle pressed on its middle is held from the finger (above it).
  Vec2 held;
  {
    BottleWorld world;
    world.Press();
    held = world.BottleOnScreen() - world.pointer.position;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BottleWorld world;
    world.bottleCollider->set_enabled(c.colliderOn);
    world.canvas->sliderValue = c.slider;
    const Vec3 home = world.bottle->transform().localPosition();
    world.pointer = {true, world.BottleOnScreen() + Vec2(-150, -120)};
    world.Frames(1);
    EXPECT_EQ(world.drag->isDragging, c.taken);
    const Vec2 offset = world.BottleOnScreen() - world.pointer.position;
    const Vec3 before = world.bottle->transform().localPosition();
    for (int i = 0; i < 10; ++i) world.MoveBy(Vec2(-4, 3));
    EXPECT_EQ(world.bottle->transform().localPosition() != before, c.taken) << "and follows it";
    if (c.taken) {
      EXPECT_LT(glm::distance(offset, held), 12) << "held at the finger as a press on it holds it";
    } else {
      EXPECT_GT(glm::distance(offset, held), 150) << "the bottle stays where it is";
    }
    world.Release();
    EXPECT_FALSE(world.drag->isDragging);
    world.RunHome();
    EXPECT_EQ(world.bottle->transform().localPosition(), home);
  }
}

// Pressed while it still slides in, the bottle stays with the finger rather
// than be pulled on by the slide, and goes home to where the slide ended.
TEST(SunCreamBottle, PressedWhileItSlidesInItFollowsTheFingerAndGoesHomeToItsStand) {
  for (const bool onTheBottle : {true, false}) {
    SCOPED_TRACE(onTheBottle ? "on the bottle" : "on the body");
    BottleWorld world;
    CameraController& cameras = *CameraController::instance;
    GameObject& stand =
        world.runtime.CreateObject("SunCreamIn", world.bottle->transform().parent());
    stand.transform().SetLocalPosition(world.bottle->transform().localPosition());
    stand.transform().SetLocalRotation(world.bottle->transform().localRotation());
    cameras.sunCreamIn = &stand.transform();
    world.bottle->transform().SetLocalPosition(stand.transform().localPosition() +
                                               Vec3(0.6f, 0, 0));
    cameras.MoveObject(world.bottle, cameras.sunCreamIn, cameras.moveSunCream, 1.0f, 0);
    world.Seconds(0.3);
    world.pointer = {true, world.BottleOnScreen() + (onTheBottle ? Vec2(0) : Vec2(-120, -60))};
    world.Frames(1);
    ASSERT_TRUE(world.drag->isDragging);
    world.MoveBy(Vec2(-4, 3));
    const Vec2 offset = world.BottleOnScreen() - world.pointer.position;
    world.Seconds(1.5);  // longer than the slide had left
    EXPECT_LT(glm::distance(world.BottleOnScreen() - world.pointer.position, offset), 2)
        << "still with the finger, not pulled on by the slide";
    world.Release();
    world.RunHome();
    EXPECT_EQ(world.bottle->transform().localPosition(), stand.transform().localPosition());
  }
}

// A stencil laid in a hurry brings the bottle in while the finger is already
// on its way to it: caught mid-move, it must still come home where it rests
// for painting, not where it was caught, or it stays by the screen's edge.
TEST(SunCreamBottle, CaughtWhileItComesInItGoesHomeWhereItRests) {
  BottleWorld world;
  CameraController* cameras = CameraController::instance.get();
  ASSERT_NE(cameras, nullptr);
  GameObject& in = world.runtime.CreateObject("SunCreamIn");
  in.transform().SetLocalPosition(Vec3(0.35f, -0.3f, 0.3f));
  in.transform().SetLocalEulerAngles(Vec3(-90, 0, 0));
  cameras->sunCream = world.bottle;
  cameras->sunCreamIn = &in.transform();
  world.bottle->transform().SetLocalPosition(Vec3(0.9f, -0.3f, 0.3f));  // out at the side
  cameras->MoveObject(cameras->sunCream, cameras->sunCreamIn, cameras->moveSunCream, 0.5f, 0);
  world.Frames(6);  // on its way in
  ASSERT_TRUE(cameras->moveSunCream.running());
  world.Press();
  for (int i = 0; i < 5; ++i) world.MoveBy(Vec2(-4, 4));
  world.Release();
  world.RunHome();
  world.Seconds(2);
  EXPECT_EQ(world.drag->startPos, in.transform().localPosition());
  EXPECT_LT(
      glm::distance(world.bottle->transform().localPosition(), in.transform().localPosition()),
      0.02f);
}

TEST(SunCreamBottle, TwoGlidesHomeSwipeOneStencilAwayOnce) {
  BottleWorld world;
  world.Press();
  world.Seconds(0.3);
  world.Release();
  world.Frames(1);
  world.Press();  // while the first glide is still under way
  // Filled after the press, because a press with a full slider is ignored and would start no
  // second drag. Both glides then belong to a stencil that is ready to go.
  world.canvas->sliderValue = 1;
  world.Release();
  world.Seconds(3);
  EXPECT_EQ(world.swipes(), 1);

  // The once-only rule holds per stencil: a new current object makes a swipe possible again. The
  // slider has to be emptied and the bottle's collider, switched off by the release with a full
  // slider, enabled again before the next press can take hold.
  GameObject& next = world.runtime.CreateObject("NextStencil");
  InteractionController::instance->currentStencilObject = &next;
  world.canvas->sliderValue = 0;
  world.bottleCollider->set_enabled(true);
  world.Press();
  world.canvas->sliderValue = 1;
  world.Release();
  world.Seconds(3);
  EXPECT_EQ(world.swipes(), 2) << "the next stencil is swiped away in its turn";
}

}  // namespace
}  // namespace suntan::game::testing
