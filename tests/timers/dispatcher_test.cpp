/*
 * Checks how Updates_M, the dispatcher component, runs the objects that AUpdatedClass puts on its
 * lists. A subscriber joins the list for its type when it awakes, and a dispatcher in the runtime
 * walks the lists in its frame, late and physics steps, calling TypedUpdate for each entry. The
 * lists are reached through the class and not through one world, so the tests count against a
 * starting size and expect entries to go when their components do.
 */
#include <gtest/gtest.h>

#include "timer_world.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using testing::DispatcherEntries;
using testing::Journal;
using testing::TimerWorld;

// Notes each of its updates; subscribes when created, like the toolkit's own.
class Counted : public AUpdatedClass {
 public:
  // Sets the field directly, before Awake subscribes. Going through Type(value) would subscribe as
  // well, and Awake would then add a second entry.
  explicit Counted(Journal* journal_ = nullptr, Update_Ts type_ = Update_Ts::Normal)
      : journal(journal_) {
    type = type_;
  }
  using AUpdatedClass::Subscribe;
  using AUpdatedClass::Unsubscribe;

  void Awake() override { Subscribe(); }
  void TypedUpdate() override {
    ++runs;
    if (journal) journal->push_back("typed");
  }

  Journal* journal;
  int runs = 0;
};

// A plain frame handler, to see where the dispatcher's lists run.
class FrameNotes : public suntan::Component {
 public:
  explicit FrameNotes(Journal* journal_) : journal(journal_) {}
  void Update() override { journal->push_back("update"); }
  void LateUpdate() override { journal->push_back("late update"); }
  Journal* journal;
};

TEST(Updates_M, LateSubscribersRunAfterEveryFrameHandlerAndTheTypedListHearsLate) {
  TimerWorld world(0.1);
  Journal journal;
  // This handler belongs to no component, so destroying the world's objects does not account for
  // it. It holds a reference to the local journal and is removed by id before the journal goes.
  const auto typedId = Updates_M::UpdatedTyped().Add(
      [&](Update_Ts type) { journal.push_back("typed list " + std::to_string(int(type))); });
  world.runtime.CreateObject("Late").AddComponent<Counted>(&journal, Update_Ts::Late);
  world.runtime.CreateObject("Plain").AddComponent<FrameNotes>(&journal);

  world.driver.RunFrame();
  Updates_M::UpdatedTyped().Remove(typedId);

  // The dispatcher was created first, so its late step leads the late ones.
  EXPECT_EQ(journal, (Journal{"typed list 1", "update", "typed", "typed list 2", "late update"}));
}

TEST(Updates_M, FixedSubscribersRunOncePerPhysicsStep) {
  TimerWorld world(0.05);
  Counted* fixed = world.runtime.CreateObject("F").AddComponent<Counted>(nullptr, Update_Ts::Fixed);
  // Steps of 0.05 s hold two and a half physics steps of 0.02 s, so single frames run two or
  // three. An even number of frames gives a whole count.
  world.driver.RunFrame();  // the dispatcher's physics steps begin after its first frame step
  fixed->runs = 0;
  world.driver.Run(4);  // 0.2 s: ten fixed steps of 0.02 s
  EXPECT_EQ(fixed->runs, 10);
}

TEST(AUpdatedClass, EverySubscriptionIsOneMoreRunAndUnsubscribeTakesOneAway) {
  TimerWorld world;
  Counted* counted = world.runtime.CreateObject("C").AddComponent<Counted>();
  counted->Subscribe();
  world.driver.RunFrame();
  // One entry comes from Awake and one from the call above, hence two runs in the frame. With one
  // taken away the next frame adds a single run, making three.
  EXPECT_EQ(counted->runs, 2);

  counted->Unsubscribe();
  world.driver.RunFrame();
  EXPECT_EQ(counted->runs, 3);

  counted->Unsubscribe();
  counted->Unsubscribe();  // nothing left to remove
  world.driver.RunFrame();
  EXPECT_EQ(counted->runs, 3);
}

TEST(AUpdatedClass, WritingTypeMovesTheSubscriptionAndTheSameValueChangesNothing) {
  TimerWorld world(0.05);
  Counted* counted = world.runtime.CreateObject("C").AddComponent<Counted>();
  world.driver.RunFrame();
  counted->runs = 0;
  // Measured while the component is on the normal list, so that a move away shows as one entry
  // fewer.
  const size_t normalBefore = Updates_M::Updated().size();

  counted->Type(Update_Ts::Normal);
  EXPECT_EQ(Updates_M::Updated().size(), normalBefore);

  counted->Type(Update_Ts::Fixed);
  EXPECT_EQ(counted->Type(), Update_Ts::Fixed);
  EXPECT_EQ(Updates_M::Updated().size(), normalBefore - 1);
  EXPECT_EQ(Updates_M::FixedUpdated().size(), 1u);

  world.driver.Run(2);  // 0.1 s: five fixed steps, no frame runs
  // Had the normal entry stayed behind, the two frames would have added two more runs, making
  // seven.
  EXPECT_EQ(counted->runs, 5);
}

TEST(AUpdatedClass, WritingTypeSubscribesEvenWhenItWasNot) {
  TimerWorld world;
  Counted* counted = world.runtime.CreateObject("C").AddComponent<Counted>();
  // Undoes the subscription made in Awake, so the single run below can come only from writing the
  // type.
  counted->Unsubscribe();
  counted->Type(Update_Ts::Late);
  world.driver.RunFrame();
  EXPECT_EQ(counted->runs, 1);
}

TEST(AUpdatedClass, WithoutADispatcherNothingRuns) {
  TimerWorld world(0.1, /*withDispatcher=*/false);
  Counted* counted = world.runtime.CreateObject("C").AddComponent<Counted>();
  world.driver.Run(5);
  // Subscribing only puts an entry on a list. Without an Updates_M in the runtime nobody walks it,
  // however many frames pass.
  EXPECT_EQ(counted->runs, 0);
}

TEST(AUpdatedClass, TwoDispatchersRunEverySubscriberTwice) {
  TimerWorld world;
  world.runtime.CreateObject("Second dispatcher").AddComponent<Updates_M>();
  Counted* counted = world.runtime.CreateObject("C").AddComponent<Counted>();
  world.driver.RunFrame();
  // Both dispatchers walk the same lists, so one entry gets a run from each.
  EXPECT_EQ(counted->runs, 2);
}

TEST(AUpdatedClass, DestroyedComponentsLeaveTheListsHoweverOftenTheySubscribed) {
  // Taken before the world exists, so the last check can show that nothing of it is left.
  const size_t before = DispatcherEntries();
  {
    TimerWorld world;
    suntan::GameObject& object = world.runtime.CreateObject("C");
    Counted* counted = object.AddComponent<Counted>();
    counted->Subscribe();
    counted->Type(Update_Ts::Late);
    // Awake and the extra call make two entries, and changing the type keeps that total.
    EXPECT_EQ(DispatcherEntries(), before + 2);

    world.runtime.Destroy(&object);
    // A frame is run after Destroy before counting, so the test does not ask for the entries to go
    // at once.
    world.driver.RunFrame();
    EXPECT_EQ(DispatcherEntries(), before);

    // Scene loads destroy everything not kept; nothing of it stays listed.
    world.runtime.SetSceneBuilder(
        [](suntan::Runtime& runtime, int) {
          runtime.CreateObject("Next").AddComponent<Counted>();
          return true;
        },
        1);
    world.runtime.CreateObject("Doomed").AddComponent<Counted>()->Subscribe();
    world.runtime.LoadScene(0);
    world.driver.RunFrame();
    // The one entry left is from Next, which subscribed in Awake; both of Doomed's went with the
    // old scene.
    EXPECT_EQ(DispatcherEntries(), before + 1);
  }
  EXPECT_EQ(DispatcherEntries(), before) << "the runtime's end removes the rest";
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
