/*
 * Checks when routines, written as C++ coroutines, start, wait, resume and stop. Worker's routines
 * note each stage with the frame number, Fixture supplies a Runtime with one Worker, and the tests
 * start routines, step frames and compare the notes. Frame 0 means that no Step has run yet. The
 * waits covered are scaled seconds, the next frame, the end of the frame and another routine.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "probe.h"

namespace suntan {
namespace {

using Journal = std::vector<std::string>;

// A component whose routines write what they do, with the frame they do it in.
class Worker : public Component {
 public:
  // Lives inside the component, so it must not be read once the Worker has been destroyed.
  Journal journal;

  void Note(const std::string& what) {
    journal.push_back(what + "@" + std::to_string(time().frameCount()));
  }

  // The parameters are taken by value because the coroutine keeps its own copies; references to
  // temporaries would dangle after the first co_await.
  Routine Steps(std::string name, std::vector<float> waits) {
    Note(name + " begins");
    for (float wait : waits) {
      co_await Seconds{wait};
      // Waits are labelled in whole tenths, cut off rather than rounded: 1.0 gives "after 10" and
      // 0.25 gives "after 2".
      Note(name + " after " + std::to_string(static_cast<int>(wait * 10)));
    }
    Note(name + " ends");
  }

  Routine Frames(std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Notes before waiting, so the routine needs one more resume after its last note to finish.
      // With frames = 2 started at frame 0, it notes at 0 and 1 and ends in frame 2.
      Note(name);
      co_await NextFrame();
    }
  }

  Routine AtEndOfFrame() {
    Note("before end");
    co_await EndOfFrame();
    Note("at end");
    // A second wait made during the end-of-frame step lasts until the next frame's end, not the
    // current one.
    co_await EndOfFrame();
    Note("next end");
  }

  Routine Outer() {
    Note("outer begins");
    // Outer goes on in the very frame in which the inner routine finishes, with no extra frame in
    // between.
    co_await StartRoutine(Frames("inner", 2));
    Note("outer resumes");
  }

  Routine StopsItself() {
    Note("stopper runs");
    StopAllRoutines();
    // This is the suspension point at which the stopped routine is left for good.
    co_await NextFrame();
    Note("stopper resumed");  // never
  }
};

struct Fixture {
  Runtime runtime;
  Worker* worker;
  // The Worker belongs to the runtime; the fixture keeps only a plain pointer to it.
  Fixture() { worker = runtime.CreateObject("W").AddComponent<Worker>(); }
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) runtime.Step(dt);
  }
  const Journal& journal() const { return worker->journal; }
};

TEST(Routines, FirstStepRunsInsideTheStartCall) {
  Fixture f;
  f.worker->StartRoutine(f.worker->Steps("r", {1.0f}));
  EXPECT_EQ(f.journal(), (Journal{"r begins@0"}));
}

TEST(Routines, ZeroSecondWaitLastsExactlyOneFrame) {
  Fixture f;
  f.Frames(1);
  f.worker->StartRoutine(f.worker->Steps("r", {0.0f, 0.0f}));
  f.Frames(2);
  // Each zero wait costs one frame, while code after the last wait runs on in the same frame,
  // hence two notes at frame 3.
  EXPECT_EQ(f.journal(), (Journal{"r begins@1", "r after 0@2", "r after 0@3", "r ends@3"}));
}

TEST(Routines, TimedWaitsFollowScaledTime) {
  Fixture f;
  f.worker->StartRoutine(f.worker->Steps("r", {0.25f}));
  f.runtime.time().set_timeScale(0);
  f.Frames(10);
  EXPECT_EQ(f.journal().size(), 1u) << "time scale 0 holds the wait";
  EXPECT_FLOAT_EQ(f.runtime.time().time(), 0.0f);
  // Ten frames of 0.1 still add up to 1.0 of unscaled time while scaled time stays at 0.
  EXPECT_NEAR(f.runtime.time().unscaledTime(), 1.0f, 1e-5);
  f.runtime.time().set_timeScale(0.5f);
  f.Frames(5);  // scaled 0.05 a frame: 0.25 reached in the fifth
  EXPECT_EQ(f.journal().back(), "r ends@15");
  EXPECT_EQ(f.journal().size(), 3u);
}

TEST(Routines, AtTimeScaleZeroEvenAZeroSecondWaitHoldsWhileNextFrameGoesOn) {
  Fixture f;
  f.Frames(1);
  f.worker->StartRoutine(f.worker->Steps("r", {0.0f}));
  f.worker->StartRoutine(f.worker->Frames("f", 3));
  f.runtime.time().set_timeScale(0);
  f.Frames(3);
  EXPECT_EQ(f.journal(), (Journal{"r begins@1", "f@1", "f@2", "f@3"}));
  f.runtime.time().set_timeScale(1);
  f.Frames(1);
  // Frame 1 came first, frames 2 to 4 ran at scale 0, and the held wait ends in frame 5, the first
  // with scaled time moving.
  EXPECT_EQ(f.journal().back(), "r ends@5");
}

TEST(Routines, NextFrameAndEndOfFrame) {
  Fixture f;
  f.worker->StartRoutine(f.worker->Frames("tick", 3));
  f.worker->StartRoutine(f.worker->AtEndOfFrame());
  f.Frames(3);
  // Within a frame, next-frame waits resume before end-of-frame waits, so tick@1 precedes "at
  // end@1".
  EXPECT_EQ(f.journal(),
            (Journal{"tick@0", "before end@0", "tick@1", "at end@1", "tick@2", "next end@2"}));
}

TEST(Routines, WaitingForAnotherRoutine) {
  Fixture f;
  f.worker->StartRoutine(f.worker->Outer());
  f.Frames(3);
  EXPECT_EQ(f.journal(), (Journal{"outer begins@0", "inner@0", "inner@1", "outer resumes@2"}));
}

TEST(Routines, StopByNameStopsOnlyThoseOfThatNameOnThatComponent) {
  Fixture f;
  auto* other = f.runtime.CreateObject("Other").AddComponent<Worker>();
  f.worker->StartRoutine(f.worker->Frames("a", 5), "blink");
  f.worker->StartRoutine(f.worker->Frames("b", 5), "other");
  other->StartRoutine(other->Frames("c", 5), "blink");
  f.Frames(1);
  f.worker->StopRoutines("blink");
  f.Frames(2);
  EXPECT_EQ(f.journal(), (Journal{"a@0", "b@0", "a@1", "b@1", "b@2", "b@3"}));
  // The same name on another component is untouched: one note at the start and one for each of
  // three frames.
  EXPECT_EQ(other->journal.size(), 4u);
}

TEST(Routines, StopByHandleClearsTheHandle) {
  Fixture f;
  RoutineHandle handle = f.worker->StartRoutine(f.worker->Frames("a", 5));
  EXPECT_TRUE(handle.running());
  f.worker->StopRoutine(handle);
  EXPECT_FALSE(handle.running());
  f.Frames(3);
  EXPECT_EQ(f.journal(), (Journal{"a@0"}));
  EXPECT_EQ(f.runtime.liveRoutineCount(), 0u);
}

TEST(Routines, StopsWhenItsComponentIsDestroyedOrItsObjectHidden) {
  for (const bool hide : {false, true}) {
    Fixture f;
    RoutineHandle handle = f.worker->StartRoutine(f.worker->Frames("a", 10));
    f.Frames(1);
    if (hide) {
      f.worker->gameObject().SetActive(false);
      f.Frames(3);
      // Showing the object again must not revive a routine that hiding has stopped.
      f.worker->gameObject().SetActive(true);
      f.Frames(3);
      EXPECT_EQ(f.journal(), (Journal{"a@0", "a@1"})) << "a hidden object's routines never resume";
    } else {
      // Only the handle and the live count are checked after this, since the journal goes away
      // with the component.
      f.runtime.Destroy(f.worker);
      f.Frames(3);
    }
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(f.runtime.liveRoutineCount(), 0u);
  }
}

TEST(Routines, ARoutineThatStopsItselfNeverResumes) {
  Fixture f;
  f.worker->StartRoutine(f.worker->StopsItself());
  f.Frames(2);
  EXPECT_EQ(f.journal(), (Journal{"stopper runs@0"}));
  EXPECT_EQ(f.runtime.liveRoutineCount(), 0u);
}

TEST(Routines, NotStartedOnAnInactiveObject) {
  Fixture f;
  f.worker->gameObject().SetActive(false);
  // The echo setting is not part of the fixture, so it is switched back on right after the refused
  // start to keep it from leaking into other tests.
  Log::SetEchoToStderr(false);
  const RoutineHandle handle = f.worker->StartRoutine(f.worker->Frames("a", 2));
  Log::SetEchoToStderr(true);
  EXPECT_FALSE(handle.running());
  // A refused routine does not even run its first step, which would otherwise have noted "a@0".
  EXPECT_TRUE(f.journal().empty());
}

}  // namespace
}  // namespace suntan
