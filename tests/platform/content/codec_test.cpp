/*
 * Checks how custom codecs plug into field reading, writing and template copying. Two test structs
 * get a Codec specialisation, and a test component binds fields of those structs next to vectors,
 * colours and callbacks. The fixture registers that component and hands the registry to the
 * runtime, so the tests reach a field by name, read JSON into it through a JSON-only context and
 * compare the collected errors. The last steps of the codec tests go the other way, back to JSON
 * or across an instantiated template.
 */
#include "platform/content/codec.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/runtime.h"
#include "support/json_only_context.h"

namespace suntan {

namespace testing {

// A span of days, written "3-5": a plain struct, which without a codec of
// its own would be read as a record.
struct Days {
  int from = 0;
  int to = 0;
};

// A pin on a scene object, written as the object's path; it holds a
// reference, so its codec follows template copies too.
struct Pin {
  Ref<GameObject> at;
};

}  // namespace testing

template <>
struct Codec<testing::Days> {
  static std::string Name() { return "days"; }
  // Parses into locals and assigns at the end, so a refused value leaves the field as it was.
  static void Read(testing::Days& days, const json& j, ReadContext& ctx) {
    int from = 0, to = 0;
    // The type test comes first because get<std::string>() throws on JSON of another type. sscanf
    // returns how many numbers it read, so "3" gives 1 and is refused while "3-5" gives 2.
    if (!j.is_string() || std::sscanf(j.get<std::string>().c_str(), "%d-%d", &from, &to) != 2)
      return ctx.Error("expected days \"from-to\", got " + JsonTypeName(j));
    // Equal ends pass: "4-4" is a valid span, while "9-4" is refused since 4 < 9.
    if (to < from) return ctx.Error("a span of days runs upwards");
    days = {from, to};
  }
  static json Write(const testing::Days& days, const WriteContext&) {
    return std::to_string(days.from) + "-" + std::to_string(days.to);
  }
};

template <>
struct Codec<testing::Pin> {
  static std::string Name() { return "pin"; }
  static void Read(testing::Pin& pin, const json& j, ReadContext& ctx) {
    Codec<Ref<GameObject>>::Read(pin.at, j, ctx);
  }
  static json Write(const testing::Pin& pin, const WriteContext& ctx) {
    return Codec<Ref<GameObject>>::Write(pin.at, ctx);
  }
  // Hands the held reference to the reference codec, so a pin inside a template copy ends up at
  // the copy's own object.
  static void Remap(testing::Pin& pin, const RemapContext& ctx) {
    Codec<Ref<GameObject>>::Remap(pin.at, ctx);
  }
};

namespace testing {
namespace {

class Calendar : public Component {
 public:
  Days season;
  std::vector<Days> holidays;
  Pin pin;
  std::vector<Pin> pins;
  Vec3 spot{0};
  Color tint = Color::White();
  CallbackList<> onOpen;

  // Does nothing when called; its signature is what counts, as a configured call to it must carry
  // an argument that reads as a Vec3.
  void Aim(Vec3) {}

  static void Bind(TypeBuilder<Calendar>& b) {
    SUNTAN_FIELD(b, season);
    SUNTAN_FIELD(b, holidays);
    SUNTAN_FIELD(b, pin);
    SUNTAN_FIELD(b, pins);
    SUNTAN_FIELD(b, spot);
    SUNTAN_FIELD(b, tint);
    SUNTAN_FIELD(b, onOpen);
    SUNTAN_METHOD(b, Aim);
  }
};

class CodecTest : public ::testing::Test {
 protected:
  CodecTest() {
    registry.Add<Calendar>("Calendar");
    runtime.set_registry(&registry);
  }
  // The name must be one bound in Calendar::Bind, because both lookups are dereferenced.
  const FieldInfo& Field(const char* name) {
    return *registry.FindType("Calendar")->FindField(name);
  }
  // The errors of reading `text` into `field` of `calendar`.
  std::vector<std::string> Read(Calendar& calendar, const char* field, const char* text) {
    // A fresh context per call keeps the returned errors to this one read, while the calendar
    // keeps its values from call to call.
    JsonOnly ctx(registry);
    // The pushed name becomes the start of the error path, as in "season: ..." or "holidays[1]:
    // ...".
    ctx.PushField(field);
    ReadFieldValue(Field(field), static_cast<Component*>(&calendar), json::parse(text), ctx);
    return ctx.errors;
  }

  // Declared before the runtime, which holds a pointer to it, so it is destroyed after the
  // runtime.
  TypeRegistry registry;
  Runtime runtime;
};

TEST_F(CodecTest, ATypeWithItsOwnCodecReadsAndWritesByItAloneOrInAList) {
  EXPECT_EQ(Field("season").type->kind, FieldKind::Custom);
  EXPECT_EQ(Field("holidays").type->name, "list of days");
  auto* calendar = runtime.CreateObject("Wall").AddComponent<Calendar>();

  EXPECT_TRUE(Read(*calendar, "season", R"("3-5")").empty());
  EXPECT_EQ(calendar->season.from, 3);
  EXPECT_EQ(calendar->season.to, 5);
  // The first element is fine and the second runs from 9 down to 4, so the one error carries index
  // 1.
  EXPECT_EQ(Read(*calendar, "holidays", R"(["1-2", "9-4"])"),
            std::vector<std::string>{"holidays[1]: a span of days runs upwards"});
  EXPECT_EQ(Read(*calendar, "season", R"({"from": 1, "to": 2})"),
            std::vector<std::string>{"season: expected days \"from-to\", got an object"})
      << "not read as a record";

  calendar->holidays = {{1, 2}, {6, 8}};
  const WriteContext write(registry);
  // Still the value of the first read: the refused object above did not touch the field.
  EXPECT_EQ(ReadField(registry, *calendar, "season", write), "3-5");
  EXPECT_EQ(ReadField(registry, *calendar, "holidays", write), json::parse(R"(["1-2", "6-8"])"));
}

TEST_F(CodecTest, AnOwnCodecFollowsTemplateCopiesByItsRemap) {
  GameObject& root = runtime.CreateTemplateObject("Board");
  GameObject& nail = runtime.CreateObject("Nail", &root.transform());
  auto* calendar = root.AddComponent<Calendar>();
  calendar->pin.at = &nail;
  // One pin points at a child and one at the root itself, so both kinds of inner reference are
  // followed, here inside a list.
  calendar->pins = {{&nail}, {&root}};

  GameObject* copy = runtime.Instantiate(root);
  ASSERT_NE(copy, nullptr);
  const auto* copied = copy->GetComponent<Calendar>();
  GameObject* copiedNail = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copied->pin.at.get(), copiedNail);
  ASSERT_EQ(copied->pins.size(), 2u);
  EXPECT_EQ(copied->pins[0].at.get(), copiedNail);
  EXPECT_EQ(copied->pins[1].at.get(), copy);
}

// The float lists of fields, configured-call arguments and asset files share
// one reader; each still says what it expected.
TEST_F(CodecTest, NumberListsSayWhatIsWrongWithThem) {
  auto* calendar = runtime.CreateObject("Wall").AddComponent<Calendar>();
  struct Case {
    const char* field;
    const char* text;
    const char* error;
  };
  // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38. In a plain field that
  // is named as a range error; in a call's argument it is reported as an argument that does not
  // fit Vec3.
  const Case cases[] = {
      {"spot", "[1, 2]", "spot: expected a list of 3 numbers, got a list"},
      {"spot", R"([1, "2", 3])", "spot: expected a list of 3 numbers, got a list with a string"},
      {"spot", "[1, 1e39, 3]", "spot: number 1e+39 is out of range"},
      {"tint", "[1, 0, 0, 1, 0]", "tint: expected a colour, a list of 3 or 4 numbers, got a list"},
      {"tint", "[1, null, 0]",
       "tint: expected a colour, a list of 3 or 4 numbers, got a list with null"},
      {"onOpen",
       R"([{"target": "Wall", "component": "Calendar", "method": "Aim", "argument": [1, 1e39, 0]}])",
       "onOpen[0]: Calendar.Aim needs an \"argument\" of type Vec3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(*calendar, c.field, c.text), std::vector<std::string>{c.error}) << c.text;
  EXPECT_TRUE(Read(*calendar, "tint", "[1, 0.5, 0]").empty());
  // With three numbers the alpha is filled in as 1.
  EXPECT_EQ(calendar->tint, Color(1, 0.5f, 0, 1));
}

}  // namespace
}  // namespace testing
}  // namespace suntan
