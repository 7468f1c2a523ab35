/*
 * Writes small content folders of JSON, PNG and symlinks, builds scenes from them, and checks
 * either the objects that come out or the exact text of the load errors. Each build takes the same
 * path: files go to disk, a Content is made over the folder, and a scene index is built into a
 * Runtime whose registry knows the probe types. The probe component logs its creation step in a
 * static list, which the tests read to tell whether and in what order objects came to life. Later
 * tests cover detached building, validation, scene switching and the game file.
 */
#include "platform/content/content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "png_fixture.h"
#include "probe_types.h"
#include "temp_content.h"

namespace suntan::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tests write their own files through `files` before making a Content, because Content already
// reads game.json in its constructor. The fixture's runtime holds live scenes and template objects
// side by side.
class ContentTest : public ::testing::Test {
 protected:
  // The registry is filled before the runtime gets its pointer, so component type names in scene
  // files can be looked up. The awakened list is static and outlives a test, so it is emptied
  // here; otherwise entries from an earlier test would show up in a later one's order checks.
  ContentTest() {
    Log::SetEchoToStderr(false);
    RegisterProbeTypes(registry);
    runtime.set_registry(&registry);
    Probe::awakened().clear();
  }

  // game.json with one scene, scenes/main.json, holding `objects`.
  std::unique_ptr<Content> WithScene(const std::string& objects) {
    // The files must be on disk before Content is constructed. A second call in the same test
    // overwrites scenes/main.json, so a Content returned earlier should have built its scene by
    // then.
    files.WriteGame();
    files.Write("scenes/main.json", R"({"objects": )" + objects + "}");
    return std::make_unique<Content>(files.folder());
  }

  // The path must name a live object, since callers get a reference. The expectation puts the path
  // in the failure output but does not end the test, so tests assert that the build succeeded
  // before they look anything up.
  GameObject& Find(const std::string& path) {
    GameObject* found = runtime.Find(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  Probe& ProbeAt(const std::string& path) { return *Find(path).GetComponent<Probe>(); }

  // Goes through the runtime's whole object list, because Runtime::Find does not return template
  // objects. The parent check leaves out template children, so a template file that was loaded
  // twice would count as 2 rather than being hidden among its parts.
  int TemplateRootsNamed(const std::string& name) const {
    int count = 0;
    for (const auto& object : runtime.objects())
      if (object->isTemplate() && !object->transform().parent() && object->name() == name) ++count;
    return count;
  }

  // Keeps one string per error, so that ElementsAre checks the number and order of errors along
  // with their text.
  static std::vector<std::string> Messages(const std::vector<LoadError>& errors) {
    std::vector<std::string> lines;
    for (const LoadError& error : errors) lines.push_back(error.ToString());
    return lines;
  }

  // Members are destroyed in reverse order: the runtime goes before the registry it points to, and
  // `files` goes last. Keep the registry declared above the runtime.
  TempContent files;
  TypeRegistry registry;
  Runtime runtime;
};

// One scene covers the field kinds together: plain values, enum, colour, references to objects,
// transforms and components, lists, records, an asset and an event. Several references point to
// objects authored later in the file, such as "Other/Deep" from Root, so they can resolve only if
// the whole tree is known first.
TEST_F(ContentTest, BuildsObjectsFieldsAndReferencesOfASceneFile) {
  files.Write("textures/skin.png", SolidPng(4, 2, 200, 150, 100));
  auto content = WithScene(R"([
    {"name": "Root", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "scale": [2, 2, 2],
     "components": [{"type": "Probe", "fields": {
        "number": 7, "speed": 2.5, "label": "hi", "flag": true, "offset": [1, 0, -1],
        "tint": "#ff000080", "mood": "Busy", "target": "Root/Child", "anchor": "Other",
        "partner": "Other/Deep", "targets": ["Root", "Other/Deep"],
        "steps": [{"count": 2, "label": "a", "target": "Other"}],
        "picture": "textures/skin.png",
        "onPoke": [{"target": "Other/Deep", "component": "Probe", "method": "Poke"}]}}],
     "children": [{"name": "Child", "active": false}]},
    {"name": "Other",
     "components": [{"type": "Plain", "enabled": false, "fields": {"value": 4}}],
     "children": [{"name": "Deep", "components": [{"type": "Probe"}]}]}
  ])");
  // An assertion rather than an expectation: the lookups below dereference what they find, so the
  // test has to stop here if the build failed. The errors are streamed to show why.
  ASSERT_TRUE(content->BuildScene(runtime, 0)) << ToString(content->errors());

  GameObject& root = Find("Root");
  EXPECT_EQ(root.tag(), "Player");
  EXPECT_EQ(root.layer(), 3);
  EXPECT_TRUE(Approximately(root.transform().localPosition(), Vec3(1, 2, 3)));
  EXPECT_TRUE(Approximately(root.transform().localRotation(), FromEuler({0, 90, 0})));
  EXPECT_TRUE(Approximately(root.transform().localScale(), Vec3(2, 2, 2)));
  EXPECT_FALSE(Find("Root/Child").activeSelf());

  Probe& probe = ProbeAt("Root");
  EXPECT_EQ(probe.number, 7);
  EXPECT_FLOAT_EQ(probe.speed, 2.5f);
  EXPECT_EQ(probe.label, "hi");
  EXPECT_TRUE(probe.flag);
  EXPECT_TRUE(Approximately(probe.offset, Vec3(1, 0, -1)));
  // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, so 128/255, about 0.502.
  EXPECT_NEAR(probe.tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(probe.mood, Mood::Busy);
  // References are compared by address, which proves that the field holds the very object in the
  // scene and not an equal one. The path is written the same way for each kind; the field's type
  // decides whether it yields the object, its transform or a component on it.
  EXPECT_EQ(probe.target.get(), &Find("Root/Child"));
  EXPECT_EQ(probe.anchor.get(), &Find("Other").transform());
  EXPECT_EQ(probe.partner.get(), &ProbeAt("Other/Deep"));
  ASSERT_EQ(probe.targets.size(), 2u);
  EXPECT_EQ(probe.targets[1].get(), &Find("Other/Deep"));
  ASSERT_EQ(probe.steps.size(), 1u);
  EXPECT_EQ(probe.steps[0].count, 2);
  EXPECT_EQ(probe.steps[0].target.get(), &Find("Other"));
  ASSERT_NE(probe.picture, nullptr);
  EXPECT_EQ(probe.picture->width(), 4);

  // The event entry names its receiver by object path, component type and method name. Invoking it
  // and finding one poke on the other object shows that the three were bound to that component.
  probe.onPoke.Invoke();
  EXPECT_EQ(ProbeAt("Other/Deep").pokes, 1);

  const Plain& plain = *Find("Other").GetComponent<Plain>();
  EXPECT_FALSE(plain.enabled());
  EXPECT_EQ(plain.value, 4);
}

// A script writes some data whole into a file of its own, and the hand-edited
// scene takes it in where a field's value stands.
TEST_F(ContentTest, AnIncludeStandsInForAFieldsValue) {
  // The part after '#' is a JSON pointer into the included file, so "#/count" picks the 7 and
  // leaves the names aside. The scene uses it both directly in a field and inside a record of a
  // list, which shows that replacement reaches nested values.
  files.Write("levels/list.json", R"({"count": 7, "names": ["a", "b"]})");
  auto content = WithScene(R"([{"name": "Root", "components": [{"type": "Probe", "fields": {
      "number": {"$include": "levels/list.json#/count"},
      "steps": [{"count": {"$include": "levels/list.json#/count"}}]}}]}])");
  ASSERT_TRUE(content->BuildScene(runtime, 0)) << ToString(content->errors());
  EXPECT_EQ(ProbeAt("Root").number, 7);
  ASSERT_EQ(ProbeAt("Root").steps.size(), 1u);
  EXPECT_EQ(ProbeAt("Root").steps[0].count, 7);
  // ReadDocument gives the JSON with includes already replaced: "number" reads as 7, not as an
  // object with an "$include" key.
  const nlohmann::json* scene = content->ReadDocument("scenes/main.json");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ((*scene)["objects"][0]["components"][0]["fields"]["number"], 7)
      << "as the loader reads it";
}

// Each case puts its value where the integer field "number" stands. An error names the file that
// holds the bad include, which is usually the scene; with levels/nested.json it is that file,
// since the include that is not allowed is written there.
TEST_F(ContentTest, ABrokenIncludeIsALoadErrorOfTheFileThatMakesIt) {
  struct Case {
    const char* value;
    const char* file;  // the one the error names
    const char* message;
  };
  files.Write("levels/list.json", R"({"count": 7})");
  files.Write("levels/nested.json", R"({"more": {"$include": "levels/list.json"}})");
  files.Write("levels/items.json", R"({"items": [7, 8]})");
  // Lies beside the content folder and holds a valid integer. If the include were followed, the
  // build would succeed and the case would fail.
  files.Write("../outside.json", "7");
  const Case cases[] = {
      {R"({"$include": "levels/none.json"})", "scenes/main.json", "levels/none.json"},
      {R"({"$include": "levels/list.json#/missing"})", "scenes/main.json",
       "has nothing at '/missing'"},
      // Pointers the JSON pointer parser would refuse: no leading '/', a
      // '~' that escapes nothing, a list index no integer holds.
      {R"({"$include": "levels/list.json#count"})", "scenes/main.json", "has nothing at 'count'"},
      {R"({"$include": "levels/list.json#/co~2unt"})", "scenes/main.json",
       "has nothing at '/co~2unt'"},
      {R"({"$include": "levels/items.json#/items/123456789012345678901234"})", "scenes/main.json",
       "has nothing at '/items/123456789012345678901234'"},
      {R"({"$include": "levels/nested.json#/more"})", "levels/nested.json",
       "an included file includes nothing itself"},
      {R"({"$include": "levels/list.json", "also": 1})", "scenes/main.json", "and nothing else"},
      {R"({"$include": 7})", "scenes/main.json", "and nothing else"},
      {R"({"$include": "../outside.json"})", "scenes/main.json", "outside.json"},
  };
  // Each round rewrites scenes/main.json and makes a new Content, so errors from one case cannot
  // carry over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto content = WithScene(std::string(R"([{"name": "Root", "components": [{"type": "Probe",
        "fields": {"number": )") +
                             c.value + "}}]}]");
    EXPECT_FALSE(content->BuildScene(runtime, 0));
    const std::string errors = ToString(content->errors());
    // The trailing ": " ties the file name to the error's prefix, so a path that merely appears
    // inside the message does not satisfy the check.
    EXPECT_THAT(errors, HasSubstr(std::string("content/") + c.file + ": "));
    EXPECT_THAT(errors, HasSubstr(c.message));
  }
}

// The expected order is depth first with parents before children: First, First/Inner, Last,
// Last/Deep. The entry "First -> Last/Deep" also records the partner, which is the last object in
// the file, so references must be resolved before the first creation step runs.
TEST_F(ContentTest, CreationStepsRunOnceTheSceneIsWholeInAuthoredOrder) {
  auto content = WithScene(R"([
    {"name": "First", "components": [{"type": "Probe", "fields": {"partner": "Last/Deep"}}],
     "children": [{"name": "Inner", "components": [{"type": "Probe"}]}]},
    {"name": "Last", "components": [{"type": "Probe"}],
     "children": [{"name": "Deep", "components": [{"type": "Probe"}]}]}
  ])");
  ASSERT_TRUE(content->BuildScene(runtime, 0)) << ToString(content->errors());
  // First's creation step already sees the object authored after it.
  EXPECT_THAT(Probe::awakened(),
              ElementsAre("First -> Last/Deep", "First/Inner", "Last", "Last/Deep"));
}

// Two scene copies of one template, plus a field that refers to the template itself. A copy must
// point into itself: if A's references still led to the template or to B, the address checks in
// the loop would fail.
TEST_F(ContentTest, TemplateCopiesKeepTheirInnerReferencesInsideEachCopy) {
  // Paths in a template start below its root, and "." is the root itself. That also holds for a
  // component deeper down: the "." on Tip means Stencil, not Tip.
  files.Write("templates/stencil.json", R"({
    "name": "Stencil",
    "components": [{"type": "Probe",
                    "fields": {"target": "Visual/Tip", "anchor": ".", "partner": "Visual/Tip"}}],
    "children": [{"name": "Visual",
                  "children": [{"name": "Tip", "components": [{"type": "Probe",
                                                               "fields": {"target": "."}}]}]}]
  })");
  // Name, position and active state given beside "template" apply to that copy alone. Watcher's
  // path goes by the copy's new name, "Holder/B", and on into its children, so scene references
  // can reach inside a copy.
  auto content = WithScene(R"([
    {"template": "templates/stencil.json", "name": "A", "position": [1, 0, 0]},
    {"name": "Holder", "children": [
      {"template": "templates/stencil.json", "name": "B", "active": false}]},
    {"name": "Watcher", "components": [{"type": "Probe", "fields": {
      "target": "Holder/B/Visual/Tip", "prefab": {"template": "templates/stencil.json"}}}]}
  ])");
  ASSERT_TRUE(content->BuildScene(runtime, 0)) << ToString(content->errors());

  // The same four links are checked in both copies: root to tip as an object, root to its own
  // transform, root to the tip's component, and tip back to root.
  for (const std::string copy : {"A", "Holder/B"}) {
    const Probe& probe = ProbeAt(copy);
    EXPECT_EQ(probe.target.get(), &Find(copy + "/Visual/Tip")) << copy;
    EXPECT_EQ(probe.anchor.get(), &Find(copy).transform()) << copy;
    EXPECT_EQ(probe.partner.get(), &ProbeAt(copy + "/Visual/Tip")) << copy;
    EXPECT_EQ(ProbeAt(copy + "/Visual/Tip").target.get(), &Find(copy)) << copy;
  }
  EXPECT_TRUE(Approximately(Find("A").transform().localPosition(), Vec3(1, 0, 0)));
  EXPECT_FALSE(Find("Holder/B").activeSelf());
  EXPECT_EQ(ProbeAt("Watcher").target.get(), &Find("Holder/B/Visual/Tip"));

  // One file, one set of template objects, whoever asks for it.
  EXPECT_EQ(TemplateRootsNamed("Stencil"), 1);
  // The field holds the shared template object rather than a copy, which is why it can be handed
  // to Instantiate below.
  GameObject* prefab = ProbeAt("Watcher").prefab.get();
  ASSERT_NE(prefab, nullptr);
  EXPECT_TRUE(prefab->isTemplate());

  // A copy made at run time must have its inner references moved over just like one placed by the
  // scene file. The tip is found from the copy's own transform, so the comparison cannot pick up
  // another copy's tip.
  GameObject* copy = runtime.Instantiate(*prefab);
  ASSERT_NE(copy, nullptr);
  Transform* tip = copy->transform().Find("Visual/Tip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(copy->GetComponent<Probe>()->target.get(), &tip->gameObject());
  EXPECT_EQ(tip->gameObject().GetComponent<Probe>()->target.get(), copy);
}

// Two levels of copying. Inner's "Point" is relative to the tip template, while Outer's
// "Inner/Point" crosses into the nested copy by its new name. Building Outer twice shows that both
// kinds of link are moved again for each copy, and that the nested position override survives.
TEST_F(ContentTest, TemplatesCopiedIntoTemplatesStayWhole) {
  files.Write("templates/tip.json", R"({"name": "Tip", "components": [{"type": "Probe",
      "fields": {"target": "Point"}}], "children": [{"name": "Point"}]})");
  files.Write("templates/outer.json", R"({"name": "Outer",
      "components": [{"type": "Probe", "fields": {"target": "Inner/Point"}}],
      "children": [{"template": "templates/tip.json", "name": "Inner", "position": [0, 1, 0]}]})");
  auto content = WithScene(R"([{"template": "templates/outer.json", "name": "One"},
                               {"template": "templates/outer.json", "name": "Two"}])");
  ASSERT_TRUE(content->BuildScene(runtime, 0)) << ToString(content->errors());
  for (const std::string copy : {"One", "Two"}) {
    EXPECT_EQ(ProbeAt(copy).target.get(), &Find(copy + "/Inner/Point")) << copy;
    EXPECT_EQ(ProbeAt(copy + "/Inner").target.get(), &Find(copy + "/Inner/Point")) << copy;
    EXPECT_TRUE(Approximately(Find(copy + "/Inner").transform().localPosition(), Vec3(0, 1, 0)));
  }
}

// A template named in a field is a reference and needs no copy, so the spawner may name its own
// file. A template under "children" is copied in, so a cycle there would never end: a.json needs
// b.json, which needs a.json again while it is still being built. The error therefore names
// b.json, where the loop closes.
TEST_F(ContentTest, ATemplateMayNameItselfButNotContainItself) {
  files.Write("templates/spawner.json", R"({"name": "Spawner", "components": [{"type": "Probe",
      "fields": {"prefab": {"template": "templates/spawner.json"}}}]})");
  files.Write("templates/a.json",
              R"({"name": "A", "children": [{"template": "templates/b.json"}]})");
  files.Write("templates/b.json",
              R"({"name": "B", "children": [{"template": "templates/a.json"}]})");

  auto content = WithScene(R"([{"template": "templates/spawner.json"}])");
  ASSERT_TRUE(content->BuildScene(runtime, 0)) << ToString(content->errors());

  auto looping = WithScene(R"([{"template": "templates/a.json"}])");
  EXPECT_FALSE(looping->BuildScene(runtime, 0));
  EXPECT_THAT(Messages(looping->errors()),
              ElementsAre("content/templates/b.json: B: template: template 'templates/a.json' "
                          "would contain a copy of itself"));
}

// The cases fill this struct by position, so the order of the members matters. Defaults let a case
// stop after `expected` when it needs no extra files.
struct BrokenCase {
  const char* name;
  std::string objects;  // of scenes/main.json, unless `sceneText` is given
  // The whole text of the error, compared for equality and not as a substring.
  std::string expected;
  // Path to file contents, relative to the content folder. A path may start with "../" to put a
  // file outside it.
  std::map<std::string, std::string> files = {};
  // Replaces the entire scene file, for text that the usual wrapping of `objects` could not
  // produce.
  std::string sceneText = {};
  std::map<std::string, std::string> symlinks =
      {};  // link -> target, relative to the content folder
  // The scene list handed to WriteGame as JSON text, so that a case can name a scene that does not
  // exist.
  std::string gameScenes = R"(["scenes/main.json"])";
};

// The second object, Other, carries a Plain and no Probe. The case that points a Probe reference
// at it needs a target that exists but lacks the component.
std::string ProbeWith(const std::string& fields) {
  return R"([{"name": "Root", "components": [{"type": "Probe", "fields": )" + fields +
         R"(}]}, {"name": "Other", "components": [{"type": "Plain"}]}])";
}

// The prefix of errors located in the scene. The malformed JSON case cuts off the final two
// characters, ": ", to put a line and column straight after the file name.
const std::string kScene = "content/scenes/main.json: ";

// Each entry holds a single mistake, so one error is expected. In the malformed JSON case, the
// stray '}' is the 19th character of the second line, hence ":2:19". In the mesh case, nine
// numbers make 3 vertices, 0 to 2, and triangles[2] asks for 7. The files outside the folder
// really exist, so those errors come from where the path leads and not from a missing file. The
// symlink's target counts from textures/, so it takes two "../" to get out.
std::vector<BrokenCase> BrokenCases() {
  return {
      {"unknown type", R"([{"name": "Root", "components": [{"type": "Prob"}]}])",
       kScene + "Root: unknown component type 'Prob' (did you mean 'Probe'?)"},
      {"abstract type", R"([{"name": "Root", "components": [{"type": "AbstractPart"}]}])",
       kScene + "Root: component type 'AbstractPart' cannot be placed: it is abstract"},
      {"unknown field", ProbeWith(R"({"nubmer": 1})"),
       kScene + "Root: Probe.nubmer: unknown field (did you mean 'number'?)"},
      {"wrong value type", ProbeWith(R"({"number": "seven"})"),
       kScene + "Root: Probe.number: expected an integer, got a string"},
      {"wrong type inside a record list", ProbeWith(R"({"steps": [{"count": 1}, {"count": "x"}]})"),
       kScene + "Root: Probe.steps[1].count: expected an integer, got a string"},
      {"unknown enum value", ProbeWith(R"({"mood": "Angry"})"),
       kScene + "Root: Probe.mood: unknown Mood value \"Angry\" (one of Calm, Busy)"},
      {"unknown callable method",
       ProbeWith(R"({"onPoke": [{"target": "Root", "component": "Probe", "method": "Pok"}]})"),
       kScene + "Root: Probe.onPoke[0]: Probe has no callable method \"Pok\""},
      {"dangling reference", ProbeWith(R"({"target": "Root/Nope"})"),
       kScene + "Root: Probe.target: reference 'Root/Nope' resolves to nothing"},
      {"reference to an object without the component", ProbeWith(R"({"partner": "Other"})"),
       kScene + "Root: Probe.partner: reference 'Other': object 'Other' has no component of the "
                "expected type"},
      {"missing asset", ProbeWith(R"({"picture": "textures/none.png"})"),
       kScene + "Root: Probe.picture: missing asset 'textures/none.png'"},
      {"asset path out of the content folder",
       ProbeWith(R"({"picture": "../outside.png"})"),
       kScene + "Root: Probe.picture: asset path '../outside.png' leaves the content folder",
       {{"../outside.png", SolidPng(1, 1, 0, 0, 0)}}},
      {"asset path out through a symlink",
       ProbeWith(R"({"picture": "textures/link.png"})"),
       kScene + "Root: Probe.picture: asset path 'textures/link.png' leaves the content folder",
       {{"../outside.png", SolidPng(1, 1, 0, 0, 0)}},
       {},
       {{"textures/link.png", "../../outside.png"}}},
      {"absolute asset path", ProbeWith(R"({"picture": "/etc/hostname"})"),
       kScene + "Root: Probe.picture: asset path '/etc/hostname' is absolute; write it relative to "
                "the content folder"},
      {"broken mesh asset",
       ProbeWith(R"({"mesh": "meshes/bad.json"})"),
       kScene + "Root: Probe.mesh: cannot load mesh 'meshes/bad.json': triangles[2]: vertex 7 does "
                "not exist (the mesh has 3)",
       {{"meshes/bad.json", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1, 7]})"}}},
      {"malformed JSON",
       "",
       kScene.substr(0, kScene.size() - 2) +
           ":2:19: malformed JSON: syntax error while parsing object key - "
           "unexpected '}'; expected string literal",
       {},
       "{\"objects\": [\n  {\"name\": \"Root\",}\n]}"},
      {"missing scene file",
       "[]",
       "content/game.json: scenes[0]: missing scene file 'scenes/none.json'",
       {},
       {},
       {},
       R"(["scenes/none.json"])"},
      {"template path out of the content folder",
       R"([{"template": "../outside.json"}])",
       kScene + "template: template path '../outside.json' leaves the content folder",
       {{"../outside.json", R"({"name": "X"})"}}},
      {"missing template",
       R"([{"name": "Root", "children": [{"template": "templates/none.json"}]}])",
       kScene + "Root: template: missing template 'templates/none.json'"},
      {"missing template in a field",
       ProbeWith(R"({"prefab": {"template": "templates/none.json"}})"),
       kScene + "Root: Probe.prefab: missing template 'templates/none.json'"},
      {"mistake inside a template file",
       R"([{"template": "templates/t.json"}])",
       "content/templates/t.json: T: Probe.nubmer: unknown field (did you mean 'number'?)",
       {{"templates/t.json",
         R"({"name": "T", "components": [{"type": "Probe", "fields": {"nubmer": 1}}]})"}}},
      {"template path written from its root's name",
       R"([{"template": "templates/t.json"}])",
       "content/templates/t.json: T: Probe.target: reference 'T/V' resolves to nothing (paths in "
       "a template start below its root; '.' is the root)",
       {{"templates/t.json", R"({"name": "T", "components": [{"type": "Probe",
           "fields": {"target": "T/V"}}], "children": [{"name": "V"}]})"}}},
      {"misspelt object key", R"([{"name": "Root", "positon": [0, 0, 0]}])",
       kScene + "Root: unknown key 'positon' (did you mean 'position'?)"},
      {"wrong placement value", R"([{"name": "Root", "rotation": [0, 90]}])",
       kScene +
           "Root: rotation: expected Euler angles in degrees, a list of 3 numbers, got a list"},
      {"components not a list", R"([{"name": "Root", "components": {"type": "Probe"}}])",
       kScene + "Root: components: expected a list of components, got an object"},
      {"children not a list", R"([{"name": "Root", "children": "Kid"}])",
       kScene + "Root: children: expected a list of objects, got a string"},
      {"fields not an object",
       R"([{"name": "Root", "components": [{"type": "Probe", "fields": [1]}]}])",
       kScene + "Root: Probe.fields: expected an object of field values, got a list"},
      {"object that is not an object", R"([42])",
       kScene + "expected an object description ({\"name\": ...}), got an integer"},
  };
}

// Runs each case in its own folder, Runtime and Content, so files, cached assets and objects of
// one case cannot affect another. The registry is shared.
TEST_F(ContentTest, EachContentMistakeIsOneClearLoadError) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    TempContent folder;
    folder.WriteGame(c.gameScenes);
    folder.Write("scenes/main.json",
                 c.sceneText.empty() ? R"({"objects": )" + c.objects + "}" : c.sceneText);
    for (const auto& [path, text] : c.files) folder.Write(path, text);
    for (const auto& [link, target] : c.symlinks) {
      // create_symlink does not make missing folders, so the link's parent is created first. The
      // target is stored as written and resolved from the link's own folder.
      std::filesystem::create_directories((folder.folder() / link).parent_path());
      std::filesystem::create_symlink(target, folder.folder() / link);
    }
    Runtime scratch;
    scratch.set_registry(&registry);
    Probe::awakened().clear();
    Content content(folder.folder());
    EXPECT_FALSE(content.BuildScene(scratch, 0));
    // ElementsAre with one element also fails on a second message, so a mistake must not set off
    // follow-up errors.
    EXPECT_THAT(Messages(content.errors()), ElementsAre(c.expected));
    // Nothing of a broken scene comes to life.
    EXPECT_TRUE(Probe::awakened().empty());
    // A frame is run before looking at the roots, so that objects which would turn up or start a
    // frame late are caught as well.
    scratch.Step(1.0 / 60);
    EXPECT_TRUE(scratch.roots().empty());
  }
}

TEST_F(ContentTest, AssetErrorsInsideAssetFilesNameTheirLineAndColumn) {
  files.Write("materials/m.json", "{\"color\": [1, 0, 0],\n \"unlit\": tru}");
  auto content = WithScene(ProbeWith(R"({"material": "materials/m.json"})"));
  EXPECT_FALSE(content->BuildScene(runtime, 0));
  ASSERT_EQ(content->errors().size(), 1u);
  EXPECT_THAT(
      content->errors()[0].ToString(),
      HasSubstr("Probe.material: cannot load material 'materials/m.json': line 2, column "));
  EXPECT_THAT(content->errors()[0].ToString(), HasSubstr("malformed JSON"));
}

// The bakes read the game scene as the game builds it, without running it.
TEST_F(ContentTest, ADetachedSceneIsBuiltWholeAndNeverRuns) {
  auto content = WithScene(R"([
    {"name": "Root", "components": [{"type": "Probe", "fields": {"partner": "Other"}}]},
    {"name": "Other", "position": [1, 2, 3], "components": [{"type": "Probe"}]}
  ])");
  // The roots come back in authored order and are the way to reach the objects, since
  // Runtime::Find does not see them. An empty list means failure.
  const std::vector<GameObject*> roots = content->BuildDetachedScene(runtime, 0);
  ASSERT_EQ(roots.size(), 2u) << ToString(content->errors());
  // Stepping gives creation steps a chance to run; the empty list below then shows that detached
  // objects are left out of the frame.
  runtime.Step(0.02f);
  EXPECT_TRUE(Probe::awakened().empty());
  EXPECT_EQ(runtime.Find("Root"), nullptr) << "detached objects are not live ones";
  EXPECT_TRUE(roots[0]->isTemplate());
  EXPECT_EQ(roots[0]->GetComponent<Probe>()->partner.get(), roots[1]->GetComponent<Probe>());
  EXPECT_EQ(roots[1]->transform().position(), Vec3(1, 2, 3));

  // The scene file is replaced and read through a new Content, so the result does not depend on
  // anything the first one has already loaded.
  files.Write("scenes/main.json",
              R"({"objects": [{"name": "Bad", "components": [{"type": "Nope"}]}]})");
  Content broken(files.folder());
  EXPECT_TRUE(broken.BuildDetachedScene(runtime, 0).empty());
  EXPECT_FALSE(broken.errors().empty());
}

// Unlike a check that stops at the first mistake, validation goes on through the scene: Two's
// dangling reference is still reported after the errors before it. Both scenes use shared.json,
// yet its error appears once, at the place where the first scene reaches it. Templates that no
// scene uses are checked too, after the scenes, which is how the mistake in lonely.json is found.
TEST_F(ContentTest, ValidationReportsEveryErrorOfEveryFileOnce) {
  files.Write("templates/shared.json", R"({"name": "Shared", "components": [{"type": "Nope"}]})");
  files.Write("templates/lonely.json", R"({"name": "Lonely", "children": [{"name": 3}]})");
  files.Write("templates/good.json", R"({"name": "Good"})");
  files.WriteGame(R"(["scenes/a.json", "scenes/b.json"])");
  files.Write("scenes/a.json", R"({"objects": [
      {"name": "One", "components": [{"type": "Probe", "fields": {"number": false}}]},
      {"template": "templates/shared.json"},
      {"name": "Two", "components": [{"type": "Probe", "fields": {"target": "Gone"}}]}]})");
  files.Write("scenes/b.json", R"({"objects": [{"template": "templates/shared.json"}]})");
  Content content(files.folder());
  const ValidationReport report = content.Validate(registry);
  EXPECT_THAT(
      Messages(report.errors),
      ElementsAre(
          "content/scenes/a.json: One: Probe.number: expected an integer, got a boolean",
          "content/templates/shared.json: Shared: unknown component type 'Nope'",
          "content/scenes/a.json: Two: Probe.target: reference 'Gone' resolves to nothing",
          "content/templates/lonely.json: Lonely: name: expected a string, got an integer"));
  EXPECT_EQ(report.scenes, 2);
  // Counts template files, not uses: shared, lonely and good make 3, although no scene places the
  // last two.
  EXPECT_EQ(report.templates, 3);
  // Validation runs nothing and leaves nothing behind in the game's runtime.
  EXPECT_TRUE(Probe::awakened().empty());
  EXPECT_TRUE(runtime.objects().empty());
}

// Follows a switch between two scenes of an installed Content. The first scene holds a texture and
// the second needs none, so the asset count shows whether the old scene's assets were released.
TEST_F(ContentTest, InstalledContentLoadsScenesAtTheEndOfTheFrameAndLetsGoOfOldAssets) {
  files.Write("textures/boot.png", SolidPng(2, 2, 1, 2, 3));
  files.WriteGame(R"(["scenes/boot.json", "scenes/game.json"])");
  files.Write("scenes/boot.json", R"({"objects": [{"name": "Boot", "components": [
      {"type": "Probe", "fields": {"picture": "textures/boot.png"}}]}]})");
  files.Write("scenes/game.json", R"({"objects": [{"name": "Game"}]})");
  Content content(files.folder());
  std::vector<std::pair<int, bool>> builds;
  // The observer writes to `builds` by reference, so the vector has to outlive the builds it
  // records. It is added before the first load so that scene 0 is recorded as well.
  content.AddSceneObserver([&](int index, bool built) { builds.emplace_back(index, built); });
  // Connects the runtime to this content: from here on, the runtime's scene indices refer to the
  // list in game.json.
  content.Install(runtime);

  ASSERT_TRUE(runtime.LoadSceneNow(0));
  EXPECT_EQ(content.assets().size(), 1u);
  // LoadScene is a request that the following Step carries out, so the results are checked after
  // that frame. LoadSceneNow above needs no step.
  runtime.LoadScene(1);
  runtime.Step(1.0 / 60);
  EXPECT_EQ(runtime.activeScene(), 1);
  EXPECT_EQ(runtime.Find("Boot"), nullptr);
  EXPECT_NE(runtime.Find("Game"), nullptr);
  EXPECT_EQ(content.assets().size(), 0u);
  EXPECT_THAT(builds, ElementsAre(std::pair(0, true), std::pair(1, true)));
}

// No scene is built here: the errors are there as soon as Content is constructed. One bad file
// yields three errors, so reading goes on after the first. They are not in the order of the keys
// in the file, since the "scenes" entry comes first there and its error last.
TEST_F(ContentTest, GameFileMistakesAreLoadErrors) {
  files.Write("game.json", R"({"scenes": [3], "frameRate": 0, "refScreen": [1, 2]})");
  Content content(files.folder());
  EXPECT_THAT(Messages(content.errors()),
              ElementsAre("content/game.json: frameRate: expected frames per second, a whole "
                          "number from 1 to 1000",
                          "content/game.json: unknown key 'refScreen' (game.json takes scenes, "
                          "referenceScreen, frameRate)",
                          "content/game.json: scenes[0]: expected a scene path, got an integer"));

  // TempContent writes no game.json by itself, so this folder lacks one and gives a single error.
  TempContent empty;
  Content nothing(empty.folder());
  EXPECT_THAT(Messages(nothing.errors()),
              ElementsAre("content/game.json: missing: a content folder starts with game.json"));
}

}  // namespace
}  // namespace suntan::testing
