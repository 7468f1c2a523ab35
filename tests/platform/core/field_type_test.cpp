/*
 * Checks that a registered component's fields can be described, read and written through
 * type-erased descriptions, and that references follow a copied object tree. Marker holds one
 * field of each shape under test, and its Bind lists them for the registry. The tests look a field
 * up by name, work on its value through the description's functions, then compare with the real
 * member. The last test goes through Runtime::Instantiate instead, where references inside the
 * tree must move to the copy.
 */
#include "platform/core/field_type.h"

#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/runtime.h"

namespace suntan {
namespace {

#define TEST_SHADES(X) X(Pale) X(Golden) X(Bronze)
SUNTAN_NAMED_ENUM(Shade, TEST_SHADES)

struct Blob {};

// A list element that mixes a plain value with a reference. The reference is why a list of Mark
// must be remapped on a copy while a list of Vec3 need not be.
struct Mark {
  int weight = 0;
  Ref<GameObject> spot;
};

// Counts its calls, so a test can tell which instance a callback reached.
class Lotion : public Component {
 public:
  void Rub() { ++rubs; }
  int rubs = 0;
};

class Marker : public Component {
 public:
  int count = 0;
  Shade shade = Shade::Pale;
  std::vector<Vec3> path;
  std::vector<Mark> marks;
  Ref<Lotion> lotion;
  std::shared_ptr<Blob> blob;
  CallbackList<int> onCount;
  CallbackList<> onDone;

  static void Bind(TypeBuilder<Marker>& b) {
    SUNTAN_FIELD(b, count);
    SUNTAN_FIELD(b, shade);
    SUNTAN_FIELD(b, path);
    SUNTAN_FIELD(b, marks);
    SUNTAN_FIELD(b, lotion);
    SUNTAN_FIELD(b, blob);
    SUNTAN_FIELD(b, onCount);
    SUNTAN_FIELD(b, onDone);
  }
};

TEST(FieldTypes, EachFieldIsDescribedByKindWithoutAFileFormat) {
  TypeRegistry registry;
  // Makes the enum's names available to FindEnum below. The next test sets the same field by
  // number without this step.
  registry.Enum<Shade>();
  registry.Add<Marker>("Marker");
  const TypeInfo* type = registry.FindType("Marker");
  ASSERT_NE(type, nullptr);
  struct Case {
    const char* field;
    FieldKind kind;
    const char* name;
    bool remaps;
  };
  // remaps is true where the value can hold a reference to an object or component: directly,
  // inside a list's records, or as the target of a callback. The asset pointer is not among them.
  const Case cases[] = {
      {"count", FieldKind::Int, "int", false},
      {"shade", FieldKind::Enum, "enum", false},
      {"path", FieldKind::List, "list of Vec3", false},
      {"marks", FieldKind::List, "list of record", true},
      {"lotion", FieldKind::Reference, "reference", true},
      {"blob", FieldKind::Asset, "asset", false},
      {"onCount", FieldKind::Calls, "callback list", true},
  };
  for (const Case& c : cases) {
    const FieldInfo* field = type->FindField(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    EXPECT_EQ(field->type->kind, c.kind) << c.field;
    EXPECT_EQ(field->type->name, c.name) << c.field;
    EXPECT_EQ(field->remaps(), c.remaps) << c.field;
  }
  EXPECT_EQ(type->FindField("shade")->type->type, std::type_index(typeid(Shade)));
  EXPECT_EQ(registry.FindEnum(typeid(Shade))->name, "Shade") << "the reader finds its names";
  EXPECT_EQ(type->FindField("lotion")->type->type, std::type_index(typeid(Lotion)));
  EXPECT_EQ(type->FindField("blob")->type->type, std::type_index(typeid(Blob)));
  EXPECT_EQ(type->FindField("onCount")->type->invokeKind, ValueKind::Int);
  EXPECT_EQ(type->FindField("onDone")->type->invokeKind, ValueKind::None);
  // Addresses are compared here, so two equal but separate descriptions would fail.
  EXPECT_EQ(&FieldTypeOf<std::vector<Vec3>>(), type->FindField("path")->type)
      << "one description per C++ type";
}

TEST(FieldTypes, AReaderReachesEveryValueThroughTheDescription) {
  Runtime runtime;
  GameObject& object = runtime.CreateObject("Lounger");
  auto* marker = object.AddComponent<Marker>();
  TypeRegistry registry;
  registry.Add<Marker>("Marker");
  const TypeInfo& type = *registry.FindType("Marker");
  // ValueIn takes an untyped owner, so the pointer is made a Component* first to fix which address
  // is passed once the type is gone.
  void* owner = static_cast<Component*>(marker);

  const FieldType& shade = *type.FindField("shade")->type;
  // Enums pass through as numbers: 2 is Bronze, the third name in TEST_SHADES.
  shade.setNumber(type.FindField("shade")->ValueIn(owner), 2);
  EXPECT_EQ(marker->shade, Shade::Bronze);
  EXPECT_EQ(shade.getNumber(&marker->shade), 2);

  const FieldType& path = *type.FindField("path")->type;
  // The old element is 9 so that a resize which kept it, as std::vector's own does, would show up:
  // element 0 must come back as zero.
  marker->path = {Vec3(9)};
  path.resize(&marker->path, 2);
  ASSERT_EQ(path.size(&marker->path), 2u);
  EXPECT_EQ(marker->path[0], Vec3(0)) << "a list is read afresh";
  *static_cast<Vec3*>(path.at(&marker->path, 1)) = Vec3(1, 2, 3);
  EXPECT_EQ(marker->path[1], Vec3(1, 2, 3));

  // bind takes a GameObject and looks on it for the component the reference expects. Lounger has
  // no Lotion yet, so the first call returns an error text and the reference stays null; after
  // AddComponent the same call succeeds.
  const FieldType& lotion = *type.FindField("lotion")->type;
  EXPECT_EQ(lotion.bind(&marker->lotion, &object),
            "object 'Lounger' has no component of the expected type");
  EXPECT_FALSE(marker->lotion);
  auto* cream = object.AddComponent<Lotion>();
  EXPECT_EQ(lotion.bind(&marker->lotion, &object), "");
  EXPECT_EQ(marker->lotion.get(), cream);
  EXPECT_EQ(lotion.target(&marker->lotion), cream);
  EXPECT_EQ(lotion.bind(&marker->lotion, nullptr), "");
  EXPECT_FALSE(marker->lotion) << "no object clears the reference";
  EXPECT_FALSE(lotion.takesTemplate);
  EXPECT_TRUE(FieldTypeOf<Ref<GameObject>>().takesTemplate);

  const FieldType& blob = *type.FindField("blob")->type;
  auto shared = std::make_shared<Blob>();
  blob.setAsset(&marker->blob, shared);
  EXPECT_EQ(marker->blob, shared);
  EXPECT_EQ(blob.asset(&marker->blob), shared.get());
}

TEST(FieldTypes, ACopyPointsReferencesInRecordsAndCallsAtTheCopy) {
  TypeRegistry registry;
  registry.Record<Mark>("Mark").Field("weight", &Mark::weight).Field("spot", &Mark::spot);
  registry.Component<Lotion>("Lotion").Method("Rub", &Lotion::Rub);
  registry.Add<Marker>("Marker");
  Runtime runtime;
  runtime.set_registry(&registry);

  // Towel and its child Corner form the tree to be copied, and Beach stands outside it. marks
  // points once to each side, so the copy must redirect the first spot and keep the second.
  GameObject& outside = runtime.CreateObject("Beach");
  GameObject& root = runtime.CreateTemplateObject("Towel");
  GameObject& corner = runtime.CreateObject("Corner", &root.transform());
  auto* marker = root.AddComponent<Marker>();
  auto* lotion = corner.AddComponent<Lotion>();
  marker->marks = {{1, &corner}, {2, &outside}};
  // The call holds both a component and its object. Both lie in the tree, so each pointer has to
  // be redirected.
  marker->onDone.configured.push_back(
      {lotion, registry.FindType("Lotion")->FindMethod("Rub"), {}, false, &corner});

  GameObject* copy = runtime.Instantiate(root);
  ASSERT_NE(copy, nullptr);
  // Corner is Towel's only child, so child 0 of the copy is its counterpart.
  GameObject& copiedCorner = copy->transform().GetChild(0)->gameObject();
  auto* copied = copy->GetComponent<Marker>();
  ASSERT_EQ(copied->marks.size(), 2u);
  EXPECT_EQ(copied->marks[0].weight, 1);
  EXPECT_EQ(copied->marks[0].spot.get(), &copiedCorner);
  EXPECT_EQ(copied->marks[1].spot.get(), &outside) << "a reference out of the tree stays";
  ASSERT_EQ(copied->onDone.configured.size(), 1u);
  EXPECT_EQ(copied->onDone.configured[0].target.get(), copiedCorner.GetComponent<Lotion>());
  EXPECT_EQ(copied->onDone.configured[0].object.get(), &copiedCorner);
  // Running the copied list must reach the copy's own Lotion: its rubs go from 0 to 1 while the
  // template's stay at 0.
  copied->onDone.Invoke();
  EXPECT_EQ(copiedCorner.GetComponent<Lotion>()->rubs, 1);
  EXPECT_EQ(lotion->rubs, 0);
  EXPECT_EQ(marker->marks[0].spot.get(), &corner) << "the template is untouched";
}

}  // namespace
}  // namespace suntan
