// The order of the steps inside one frame, and the fixed steps.

#include <gtest/gtest.h>

#include "platform/core/runtime.h"

namespace suntan {
namespace {

using Journal = std::vector<std::string>;

// Notes every step it takes, with the frame it is in.
class Stepper : public Component {
 public:
  Journal* journal = nullptr;

  void Note(const std::string& step) {
    journal->push_back(step + "@" + std::to_string(time().frameCount()));
  }
  void OnPointerDown() override { Note("press"); }
  void OnPointerUp() override { Note("release"); }
  void FixedUpdate() override { Note("fixed"); }
  void Start() override {
    Note("start");
    StartRoutine(Waits());
  }
  void Update() override { Note("update"); }
  void LateUpdate() override {
    Note("late");
    if (time().frameCount() == 2) {
      runtime().Destroy(&gameObject());
      runtime().LoadScene(0);
    }
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

  Routine Waits() {
    co_await NextFrame();
    Note("next frame");
    co_await EndOfFrame();
    Note("end of frame");
  }
};

TEST(OneFrame, RunsItsStepsInOrder) {
  Runtime runtime;
  Journal journal;
  GameObject& object = runtime.CreateObject("Target");
  object.AddComponent<Stepper>()->journal = &journal;
  runtime.SetPointerHitTest([&](Vec2) { return &object; });
  runtime.SetDrawHook([&] { journal.push_back("draw@" + std::to_string(runtime.frame())); });
  runtime.SetSceneBuilder(
      [&](Runtime&, int) {
        journal.push_back("scene built@" + std::to_string(runtime.frame()));
        return true;
      },
      1);

  runtime.SetPointer({true, {10, 10}});
  runtime.Step(0.02);
  runtime.SetPointer({false, {10, 10}});
  runtime.Step(0.02);
  EXPECT_EQ(journal,
            (Journal{"press@1", "start@1", "update@1", "late@1", "draw@1",  // first frame
                     "release@2", "fixed@2", "update@2", "next frame@2", "late@2", "draw@2",
                     "end of frame@2", "disable@2", "destroy@2", "scene built@2"}));
}

struct FixedCounter : Component {
  int steps = 0;
  float stepTime = 0;
  void FixedUpdate() override {
    ++steps;
    stepTime = time().deltaTime();
  }
};

TEST(OneFrame, FixedStepsTakeTwoHundredthsOfScaledTime) {
  struct Case {
    double frameTime;
    float timeScale;
    int frames;
    int fixedSteps;
  };
  const Case cases[] = {
      {0.02, 1, 5, 5},                        // one a frame
      {0.01, 1, 10, 5},                       // one every other frame
      {0.05, 1, 4, 10},                       // two or three a frame, the remainder carried over
      {0.02, 0.5f, 10, 5}, {0.02, 0, 10, 0},  // time stands still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frameTime) + " x" + std::to_string(c.timeScale));
    Runtime runtime;
    auto* counter = runtime.CreateObject("C").AddComponent<FixedCounter>();
    runtime.Step(0);  // its first frame, in which no time passes
    runtime.time().set_timeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) runtime.Step(c.frameTime);
    EXPECT_EQ(counter->steps, c.fixedSteps);
    if (c.fixedSteps > 0) {
      EXPECT_FLOAT_EQ(counter->stepTime, 0.02f);
    }
    EXPECT_NEAR(runtime.time().time(), c.frameTime * c.timeScale * c.frames, 1e-6);
    EXPECT_NEAR(runtime.time().unscaledTime(), c.frameTime * c.frames, 1e-6);
  }
}

// After a stall the frame runs at most eight fixed steps and forgets the rest,
// so the frames after it do not race to catch up.
TEST(OneFrame, AStalledFrameDropsItsFixedStepBacklog) {
  Runtime runtime;
  auto* counter = runtime.CreateObject("C").AddComponent<FixedCounter>();
  runtime.Step(0);
  runtime.Step(0.5);
  EXPECT_EQ(counter->steps, 8) << "25 were due";
  runtime.Step(0.02);
  EXPECT_EQ(counter->steps, 9) << "one step for a normal frame after the stall";
  runtime.Step(0.01);
  EXPECT_EQ(counter->steps, 9) << "no remainder of the stall was carried over";
  runtime.Step(0.01);
  EXPECT_EQ(counter->steps, 10);
}

}  // namespace
}  // namespace suntan
