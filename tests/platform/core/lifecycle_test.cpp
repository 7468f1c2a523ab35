/*
 * Drives a Runtime one Step at a time and compares the order of component life steps with exact
 * lists. Probes and small local components push entries into a Journal owned by the test, so a
 * missing, extra or misplaced step shows up as a mismatch. Many tests clear the journal once
 * set-up is over, which leaves only the entries caused by the action under test. Objects made
 * inside BuildScene or the scene builder wake after the build, while Start waits for a later Step.
 */
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "probe.h"

namespace suntan {
namespace {

using testing::AddProbe;
using testing::Only;
using testing::Probe;
using Journal = std::vector<std::string>;

// Adds nothing to Probe; a separate type is needed because Order is set per registered type. The
// inherited two-argument constructor is not available here, so journal and label have to be filled
// in after AddComponent.
class EarlyProbe : public Probe {};

TEST(Lifecycle, SceneCreationStepsRunBeforeAnyFirstFrameStepInAuthoredOrder) {
  Runtime runtime;
  TypeRegistry registry;
  registry.Component<Probe>("Probe");
  // The negative order puts this type ahead of Probe, which keeps the default. That is why B's
  // component leads the lists below although B is created last.
  registry.Component<EarlyProbe>("EarlyProbe").Order(-10);
  runtime.set_registry(&registry);
  Journal journal;
  runtime.BuildScene([&] {
    GameObject& a = runtime.CreateObject("A");
    AddProbe(a, journal, "a");
    GameObject& child = runtime.CreateObject("A1", &a.transform());
    AddProbe(child, journal, "a1");
    GameObject& b = runtime.CreateObject("B");
    auto* early = b.AddComponent<EarlyProbe>();
    // Setting the journal this late loses nothing, because Awake is held back until the build
    // ends. Probe::Note drops its entry while the pointer is null.
    early->journal = &journal;
    early->label = "early";
    EXPECT_TRUE(journal.empty()) << "nothing wakes while the scene is being built";
  });
  // Awake and OnEnable run as a pair for one component before the next component wakes. Among
  // equal orders the parent comes before its child.
  EXPECT_EQ(journal, (Journal{"early:Awake", "early:OnEnable", "a:Awake", "a:OnEnable", "a1:Awake",
                              "a1:OnEnable"}));
  journal.clear();
  runtime.Step(1.0 / 60);
  EXPECT_EQ(Only(journal, "Start"), (Journal{"early:Start", "a:Start", "a1:Start"}));
  // The first and last entries of the whole frame show that a Start leads it and that the
  // LateUpdate of the last component in order closes it.
  EXPECT_EQ(journal.front(), "early:Start");
  EXPECT_EQ(journal.back(), "a1:LateUpdate");
}

TEST(Lifecycle, ComponentAddedDuringAFrameStartsInTheNextFrameBeforeItsFirstUpdate) {
  Runtime runtime;
  Journal journal;
  GameObject& host = runtime.CreateObject("Host");

  struct Spawner : Component {
    Journal* journal = nullptr;
    bool done = false;
    void Update() override {
      // Without this guard the second Step would add another probe, and its Awake and OnEnable
      // would spoil the second expected list.
      if (done) return;
      done = true;
      AddProbe(gameObject(), *journal, "late");
    }
  };
  host.AddComponent<Spawner>()->journal = &journal;
  runtime.Step(0.1);
  // The probe wakes inside the Update that adds it, but gets neither Start nor LateUpdate in that
  // frame, even though the late pass is still to come.
  EXPECT_EQ(journal, (Journal{"late:Awake", "late:OnEnable"}));
  journal.clear();
  runtime.Step(0.1);
  EXPECT_EQ(journal, (Journal{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST(Lifecycle, HidingAndShowingRunsDisableAndEnableBelowTheObject) {
  Runtime runtime;
  Journal journal;
  GameObject& parent = runtime.CreateObject("P");
  GameObject& child = runtime.CreateObject("C", &parent.transform());
  AddProbe(child, journal, "c");
  runtime.Step(0.1);
  journal.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // activeSelf is the object's own switch and stays on; activeInHierarchy also depends on the
  // objects above it.
  EXPECT_TRUE(child.activeSelf());
  runtime.Step(0.1);
  parent.SetActive(true);
  // The Step taken while hidden adds no entry, and showing the object again brings OnEnable
  // without a second Awake.
  EXPECT_EQ(journal, (Journal{"c:OnDisable", "c:OnEnable"}));
}

TEST(Lifecycle, HidingReachesEveryActiveObjectBelowAndOnlyThose) {
  Runtime runtime;
  Journal journal;
  GameObject& top = runtime.CreateObject("Top");
  GameObject& middle = runtime.CreateObject("Middle", &top.transform());
  GameObject& shown = runtime.CreateObject("Shown", &middle.transform());
  GameObject& hidden = runtime.CreateObject("Hidden", &middle.transform());
  GameObject& elsewhere = runtime.CreateObject("Elsewhere");
  // Switched off before its probe is added, so that probe is never enabled and no entry labelled
  // "hidden" turns up in the later lists.
  hidden.SetActive(false);
  AddProbe(shown, journal, "shown");
  AddProbe(hidden, journal, "hidden");
  AddProbe(elsewhere, journal, "elsewhere");
  runtime.Step(0.1);
  journal.clear();

  top.SetActive(false);
  EXPECT_FALSE(shown.activeInHierarchy());
  elsewhere.transform().SetParent(&middle.transform());  // going below a hidden object hides it
  EXPECT_EQ(journal, (Journal{"shown:OnDisable", "elsewhere:OnDisable"}));
  journal.clear();
  runtime.Step(0.1);
  EXPECT_TRUE(journal.empty()) << "nothing below a hidden object runs";
  top.SetActive(true);
  // Order follows the children of Middle: Shown was there first and Elsewhere was appended by
  // SetParent.
  EXPECT_EQ(journal, (Journal{"shown:OnEnable", "elsewhere:OnEnable"}));
  EXPECT_FALSE(hidden.activeInHierarchy()) << "it is still hidden itself";
}

TEST(Lifecycle, FirstFrameStepRunsOnceAndWaitsForTheComponentToBeEnabled) {
  Runtime runtime;
  Journal journal;
  Probe* probe = nullptr;
  runtime.BuildScene([&] {
    probe = AddProbe(runtime.CreateObject("P"), journal, "p");
    // Disables the component, not the object. Awake still runs at the end of the build, and only
    // OnEnable and the frame steps are held back.
    probe->set_enabled(false);
  });
  EXPECT_EQ(journal, (Journal{"p:Awake"}));
  journal.clear();
  runtime.Step(0.1);
  EXPECT_TRUE(journal.empty());
  probe->set_enabled(true);
  runtime.Step(0.1);
  // Switching off and on between two Steps is acted on at each call, so both entries appear. The
  // second OnEnable is not followed by another Start.
  probe->set_enabled(false);
  probe->set_enabled(true);
  runtime.Step(0.1);
  EXPECT_EQ(journal, (Journal{"p:OnEnable", "p:Start", "p:Update", "p:LateUpdate", "p:OnDisable",
                              "p:OnEnable", "p:Update", "p:LateUpdate"}));
}

TEST(Lifecycle, ObjectInactiveAtLoadWakesWhenFirstShown) {
  Runtime runtime;
  Journal journal;
  GameObject* hidden = nullptr;
  runtime.BuildScene([&] {
    hidden = &runtime.CreateObject("Hidden");
    // An inactive object holds back even Awake, unlike a disabled component on an active object.
    hidden->SetActive(false);
    AddProbe(*hidden, journal, "h");
  });
  runtime.Step(0.1);
  EXPECT_TRUE(journal.empty());
  hidden->SetActive(true);
  runtime.Step(0.1);
  EXPECT_EQ(journal, (Journal{"h:Awake", "h:OnEnable", "h:Start", "h:Update", "h:LateUpdate"}));
}

TEST(Lifecycle, DestructionHappensAtTheEndOfTheFrameAndEmptiesRefs) {
  Runtime runtime;
  Journal journal;
  GameObject& object = runtime.CreateObject("Doomed");
  GameObject& child = runtime.CreateObject("Child", &object.transform());
  Probe* probe = AddProbe(object, journal, "d");
  Ref<GameObject> objectRef = &object;
  Ref<Probe> probeRef = probe;
  // The child is never passed to Destroy; this Ref shows whether destruction reaches down the
  // tree.
  Ref<Transform> childTransform = &child.transform();
  runtime.Step(0.1);
  journal.clear();

  runtime.Destroy(&object);
  EXPECT_TRUE(objectRef) << "still there until the frame ends";
  runtime.Step(0.1);
  // No Update or LateUpdate is listed: an object already marked for destruction gets no more frame
  // steps, although its Ref stays valid until the Step.
  EXPECT_EQ(journal, (Journal{"d:OnDisable", "d:OnDestroy"}));
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(probeRef);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(objectRef.get(), nullptr);
  EXPECT_EQ(runtime.Find("Doomed"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Runtime runtime;
  Journal journal;
  GameObject& object = runtime.CreateObject("Host");
  Probe* probe = AddProbe(object, journal, "p");
  Ref<Probe> ref = probe;
  runtime.Step(0.1);
  runtime.Destroy(probe);
  runtime.Destroy(probe);  // twice is harmless
  runtime.Step(0.1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
  // Two Destroy calls on one component must still give a single OnDestroy.
  EXPECT_EQ(Only(journal, "OnDestroy").size(), 1u);
}

TEST(Lifecycle, SceneLoadHappensAfterTheFrameAndKeepsSurvivors) {
  Runtime runtime;
  Journal journal;
  // The builder makes one root per index, named "Scene0" or "Scene1", with probes labelled "s0" or
  // "s1". The trailing 2 is the number of scenes, so valid indexes are 0 and 1.
  runtime.SetSceneBuilder(
      [&](Runtime& rt, int index) {
        GameObject& root = rt.CreateObject("Scene" + std::to_string(index));
        AddProbe(root, journal, "s" + std::to_string(index));
        return true;
      },
      2);
  ASSERT_TRUE(runtime.LoadSceneNow(0));
  GameObject& keeper = runtime.CreateObject("Keeper");
  runtime.DontDestroyOnLoad(keeper);
  AddProbe(keeper, journal, "keeper");

  struct Loader : Component {
    Journal* journal = nullptr;
    void Update() override {
      // Frames count from 1 at the first Step, so the request falls in the second Step, after
      // every probe has had its Start.
      if (time().frameCount() == 2) {
        runtime().LoadScene(1);
        journal->push_back("load requested");
        // The routine runs up to its co_await at once and is resumed at the end of this same
        // frame, before its component goes away with Scene0.
        StartRoutine(AtEndOfFrame());
      }
    }
    Routine AtEndOfFrame() {
      co_await EndOfFrame();
      journal->push_back("end of frame");
    }
    void OnDestroy() override { journal->push_back("loader:OnDestroy"); }
  };
  runtime.Find("Scene0")->AddComponent<Loader>()->journal = &journal;

  runtime.Step(0.1);
  journal.clear();
  runtime.Step(0.1);  // frame 2 asks for scene 1
  const auto requested = std::find(journal.begin(), journal.end(), "load requested");
  const auto lastLate = std::find(journal.begin(), journal.end(), "keeper:LateUpdate");
  const auto endOfFrame = std::find(journal.begin(), journal.end(), "end of frame");
  const auto destroyed = std::find(journal.begin(), journal.end(), "s0:OnDestroy");
  const auto woken = std::find(journal.begin(), journal.end(), "s1:Awake");
  // A failed find gives end(), which lies after every entry. Without this guard a missing
  // s0:OnDestroy would pass the check that it follows the end-of-frame entry.
  ASSERT_NE(destroyed, journal.end());
  EXPECT_LT(requested, lastLate);
  EXPECT_LT(lastLate, endOfFrame);
  EXPECT_LT(endOfFrame, destroyed) << "the old scene goes after the end-of-frame step";
  EXPECT_LT(destroyed, woken);
  EXPECT_EQ(Only(journal, "s1:Start").size(), 0u) << "first-frame steps wait for the next frame";
  EXPECT_EQ(runtime.activeScene(), 1);
  EXPECT_NE(runtime.Find("Keeper"), nullptr);
  EXPECT_EQ(runtime.Find("Scene0"), nullptr);
  ASSERT_NE(runtime.Find("Scene1"), nullptr);
  journal.clear();
  runtime.Step(0.1);
  // Keeper is absent because it had its Start in frame 1; surviving a load does not start it
  // again.
  EXPECT_EQ(Only(journal, "Start"), (Journal{"s1:Start"}));
}

TEST(Lifecycle, LoadingASceneThatDoesNotExistIsRefused) {
  Runtime runtime;
  runtime.SetSceneBuilder([](Runtime&, int) { return true; }, 2);
  EXPECT_FALSE(runtime.LoadSceneNow(5));
  // LoadScene only queues a request and gives no result to test, so the Step must run before the
  // outcome can be seen. The active scene still reads -1, as no load has succeeded.
  runtime.LoadScene(-1);
  runtime.Step(0.1);
  EXPECT_EQ(runtime.activeScene(), -1);
}

}  // namespace
}  // namespace suntan
