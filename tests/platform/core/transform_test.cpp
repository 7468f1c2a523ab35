/*
 * Checks transform arithmetic, lookup by path and the copying of template objects. The transform
 * tests set local or world values on one side and read them back on the other. The template tests
 * register component types and their fields, build a template tree, copy it and check where the
 * copied references point and which life steps ran. A registry is set on the runtime before the
 * trees to be copied are built.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"

namespace suntan {
namespace {

// Compares each axis on its own within 1e-4, since rotation and scale leave small float errors;
// the text names the rule that failed.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(Transforms, WorldPlacementUnderARotatedScaledParent) {
  Runtime runtime;
  Transform& parent = runtime.CreateObject("P").transform();
  Transform& child = runtime.CreateObject("C", &parent).transform();
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  child.SetLocalPosition({0, 0, 1});  // one unit forward of the parent

  // Scale makes (0,0,1) into (0,0,2), the 90 degree turn about Y makes that (2,0,0), and the
  // parent's position adds 10 to give 12.
  ExpectNear(child.position(), {12, 0, 0}, "forward turned right, scaled by 2");
  ExpectNear(child.forward(), {1, 0, 0}, "child forward follows the parent");
  ExpectNear(child.lossyScale(), {2, 2, 2}, "scale multiplies");

  child.SetPosition({10, 4, 0});
  // The world offset from the parent is (0,4,0). The turn about Y leaves it alone, and dividing by
  // the scale of 2 gives (0,2,0).
  ExpectNear(child.localPosition(), {0, 2, 0}, "world to local divides the scale");
  ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})), {1, 2, 3},
             "round trip");

  child.SetRotation(FromEuler({0, 0, 0}));
  // The local rotation has to cancel the parent's 90 degrees for the world rotation to be
  // identity.
  EXPECT_TRUE(Approximately(child.localRotation(), FromEuler({0, -90, 0})));
}

TEST(Transforms, ReparentingKeepsOrDropsTheWorldPlacement) {
  Runtime runtime;
  Transform& a = runtime.CreateObject("A").transform();
  Transform& b = runtime.CreateObject("B").transform();
  Transform& item = runtime.CreateObject("Item").transform();
  a.SetPosition({5, 0, 0});
  a.SetLocalEulerAngles({0, 0, 90});
  item.SetPosition({1, 1, 1});

  // With true, the local values are recomputed: the offset (-4,1,1) from A, turned back by 90
  // degrees about Z, becomes local (1,4,1).
  item.SetParent(&a, true);
  ExpectNear(item.position(), {1, 1, 1}, "kept world position");
  EXPECT_TRUE(Approximately(item.rotation(), Identity()));
  EXPECT_EQ(a.childCount(), 1);
  EXPECT_EQ(a.GetChild(0), &item);
  // An index past the last child gives null.
  EXPECT_EQ(a.GetChild(1), nullptr);

  item.SetParent(&b, false);
  // B has an identity transform, so the unchanged local (1,4,1) is now the world position as well.
  ExpectNear(item.position(), item.localPosition(), "local values stay, B sits at the origin");
  EXPECT_EQ(a.childCount(), 0);

  item.SetParent(&a, false);
  const Vec3 local = item.localPosition();
  item.SetParent(nullptr, true);
  // The local point is saved before detaching, because afterwards the item's local values are its
  // world values. Put through A again, it must give the place the item had under A.
  ExpectNear(item.position(), a.TransformPoint(local), "back to the root at the same place");

  item.SetParent(&a);
  // A is already the parent of Item, so this call must change neither link.
  a.SetParent(&item);  // no cycles
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(item.parent(), &a);
  EXPECT_NE(runtime.Find("A/Item"), nullptr);
}

TEST(Transforms, FindByPathAndSiblings) {
  Runtime runtime;
  GameObject& root = runtime.CreateObject("Root");
  GameObject& x = runtime.CreateObject("X", &root.transform());
  runtime.CreateObject("Y", &x.transform());
  EXPECT_EQ(runtime.Find("Root/X/Y")->name(), "Y");
  // Transform::Find takes a path relative to its own object, while Runtime::Find starts from the
  // root name.
  EXPECT_EQ(root.transform().Find("X/Y")->gameObject().path(), "Root/X/Y");
  EXPECT_EQ(runtime.Find("Root/Z"), nullptr);
}

// Templates: a copy takes configured fields; references inside point at the copy.
struct Holder : Component {
  int number = 0;
  Ref<GameObject> inside;
  Ref<Transform> outside;
  Ref<Holder> peer;
  std::vector<Ref<Transform>> list;
};

TEST(Templates, CopiesKeepInnerReferencesInsideTheCopy) {
  Runtime runtime;
  TypeRegistry registry;
  // The registry lets a copy make a Holder and tells it which members to carry over. Plain values,
  // single references and a vector of references are all covered.
  registry.Component<Holder>("Holder")
      .Field("number", &Holder::number)
      .Field("inside", &Holder::inside)
      .Field("outside", &Holder::outside)
      .Field("peer", &Holder::peer)
      .Field("list", &Holder::list);
  runtime.set_registry(&registry);

  GameObject& world = runtime.CreateObject("World");
  GameObject& root = runtime.CreateTemplateObject("Stencil");
  GameObject& hole = runtime.CreateObject("Hole", &root.transform());
  // Being a template passes from the root to objects created below it.
  EXPECT_TRUE(hole.isTemplate());
  auto* rootHolder = root.AddComponent<Holder>();
  auto* holeHolder = hole.AddComponent<Holder>();
  rootHolder->number = 7;
  rootHolder->inside = &hole;
  rootHolder->outside = &world.transform();
  rootHolder->peer = holeHolder;
  // Mixes a reference into the tree with one out of it, so each element has to be judged on its
  // own rather than the list as a whole.
  rootHolder->list = {&hole.transform(), &world.transform()};
  root.transform().SetLocalPosition({1, 2, 3});

  // The parent given here is also the target of the outside references; those must go on pointing
  // at this same object.
  GameObject* copy = runtime.Instantiate(root, &world.transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(copy->activeInHierarchy());
  auto* copied = copy->GetComponent<Holder>();
  GameObject* copiedHole = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copied->number, 7);
  EXPECT_EQ(copied->inside.get(), copiedHole);
  EXPECT_EQ(copied->outside.get(), &world.transform());
  // A component reference is moved to the matching component on the copied Hole, not merely to the
  // copied object.
  EXPECT_EQ(copied->peer.get(), copiedHole->GetComponent<Holder>());
  EXPECT_EQ(copied->list[0].get(), &copiedHole->transform());
  EXPECT_EQ(copied->list[1].get(), &world.transform());
  // The template's local position is kept as it was and now counts relative to World.
  EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(copy->path(), "World/Stencil");
  EXPECT_EQ(rootHolder->inside.get(), &hole) << "the template is untouched";
}

// Notes its creation and enable steps with what its reference points at then.
struct Seer : Component {
  Ref<GameObject> inside;
  // One list is shared by all Seers, because a copy wakes inside Instantiate, before the test
  // could hand it a journal. It outlives a single test, so it must be cleared before use.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
  }
  void Awake() override {
    // Read during Awake to show whether references were already set by then; filling them in after
    // waking would give "nothing" or the template's own path.
    journal().push_back(gameObject().path() + " wakes seeing " +
                        (inside ? inside->path() : "nothing"));
  }
  void OnEnable() override { journal().push_back(gameObject().path() + " enabled"); }
  void Start() override { journal().push_back(gameObject().path() + " starts"); }
};

TEST(Templates, CreationStepsOfACopyRunInsideTheCopyCall) {
  Runtime runtime;
  TypeRegistry registry;
  registry.Component<Seer>("Seer").Field("inside", &Seer::inside);
  runtime.set_registry(&registry);
  Seer::journal().clear();
  GameObject& root = runtime.CreateTemplateObject("Stencil");
  GameObject& hole = runtime.CreateObject("Hole", &root.transform());
  root.AddComponent<Seer>()->inside = &hole;
  // Its reference is left empty on purpose, and the copy must keep it empty, which gives "seeing
  // nothing" below.
  hole.AddComponent<Seer>();
  runtime.Step(0.1);
  EXPECT_TRUE(Seer::journal().empty()) << "a template never comes to life";

  runtime.Instantiate(root);
  // Every entry is there before any Step. The root is woken and enabled before its child wakes.
  EXPECT_EQ(Seer::journal(),
            (std::vector<std::string>{"Stencil wakes seeing Stencil/Hole", "Stencil enabled",
                                      "Stencil/Hole wakes seeing nothing", "Stencil/Hole enabled"}))
      << "every reference is already pointing into the copy";
  Seer::journal().clear();
  runtime.Step(0.1);
  // Start is not part of the copy call; it waits for the next Step and again runs parent first.
  EXPECT_EQ(Seer::journal(), (std::vector<std::string>{"Stencil starts", "Stencil/Hole starts"}));
}

// Never given to the registry, so a copy has no way to make one.
struct Unlisted : Component {};

// Live copies and detached ones go through one copy with one policy: a tree
// holding a component the registry cannot make is not copied at all, rather
// than copied without it.
TEST(Templates, ATreeWithAnUnregisteredComponentIsNotCopied) {
  // Runs the same tree through CopyTemplate and Instantiate in turn, with a new runtime and
  // registry each time.
  for (const bool detached : {false, true}) {
    Runtime runtime;
    TypeRegistry registry;
    registry.Component<Seer>("Seer");
    runtime.set_registry(&registry);
    GameObject& root = runtime.CreateTemplateObject("Stencil");
    root.AddComponent<Seer>();
    runtime.CreateObject("Hole", &root.transform()).AddComponent<Unlisted>();
    std::vector<std::string> errors;
    // Keeps error lines only, so other log output cannot upset the count of one.
    const ScopedLogSink sink([&](LogLevel level, std::string_view line) {
      if (level == LogLevel::Error) errors.emplace_back(line);
    });
    const size_t objectsBefore = runtime.objects().size();

    const GameObject* copy = detached ? runtime.CopyTemplate(root) : runtime.Instantiate(root);
    EXPECT_EQ(copy, nullptr) << detached;
    // An unchanged count shows that no half-made copy is left in the runtime, even though the
    // root's own Seer could have been copied.
    EXPECT_EQ(runtime.objects().size(), objectsBefore) << detached;
    // Has to stop the test on failure, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << detached;
    // The message gives the path of the object holding the component, not just the root of the
    // tree.
    EXPECT_NE(errors[0].find("'Stencil/Hole' has no registered type"), std::string::npos)
        << errors[0];
  }
}

}  // namespace
}  // namespace suntan
