// The stencil rules on authored content, found by --validate (and by every
// scene load) on a damaged copy of the game's content.

#include "stencils/content_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/content/temp_content.h"

namespace suntan::game::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real content is only read here: the first test validates it in place, while the second
// copies it and writes its damage into the copy.
const fs::path kContent = fs::path(SUNTAN_SOURCE_DIR) / "content";

// A named object anywhere below `objects`, depth first.
json* FindObject(json& objects, const std::string& name) {
  // An object is compared before its children, so if a name occurs twice the first in document
  // order wins. The pointer leads into the caller's document, so a change made through it alters
  // that document.
  for (json& object : objects) {
    if (object.value("name", "") == name) return &object;
    if (object.contains("children"))
      if (json* found = FindObject(object["children"], name)) return found;
  }
  // Null means the name occurs nowhere. The cases below dereference the result directly, so each
  // name they look up has to exist in scenes/game.json.
  return nullptr;
}

// Gives a reference into the document so the caller can edit the component in place. A missing
// type throws, which fails the test at once instead of letting a case damage nothing.
json& ComponentOf(json& object, const std::string& type) {
  for (json& component : object["components"])
    if (component["type"] == type) return component;
  throw std::runtime_error("no " + type);
}

void EraseComponent(json& object, const std::string& type) {
  json& list = object["components"];
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)["type"] == type) {
      // Erasing invalidates the iterator, so the loop has to end here; a second component of the
      // same type would stay.
      list.erase(it);
      return;
    }
}

// One way to break the content. The damage runs on the root of the parsed file: the object itself
// for a template, the holder of "objects" for a scene and of "levels" for the level list.
struct Damage {
  const char* what;
  const char* file;  // relative to the content folder
  std::function<void(json&)> damage;
  const char* error;  // as --validate prints it, or a part of it
};

// A new registry and Content for each call keep one folder's results out of the next. Content that
// breaks no rule gives an empty string.
std::string ValidationErrors(const fs::path& folder) {
  TypeRegistry registry;
  RegisterAllTypes(registry);
  Content content(folder);
  return ToString(content.Validate(registry).errors);
}

TEST(StencilContentRules, TheGamesContentKeepsThem) {
  EXPECT_EQ(ValidationErrors(kContent), "");
}

// Each case damages one file of a fresh copy and looks for its error as a substring, so further
// errors caused by the same damage do not fail it.
TEST(StencilContentRules, EachBrokenRuleIsAContentErrorNamingWhere) {
  const char* heart = "templates/stencils/heart.json";
  const char* scene = "scenes/game.json";
  const Damage cases[] = {
      {"no shadow", heart,
       [](json& t) { ComponentOf(t, "StencilController")["fields"].erase("shadow"); },
       "content/templates/stencils/heart.json: StencilHeart: StencilController.shadow: is not set"},
      {"no mesh object", heart,
       [](json& t) { ComponentOf(t, "StencilController")["fields"].erase("stencilMeshObj"); },
       "content/templates/stencils/heart.json: StencilHeart: StencilController.stencilMeshObj: is "
       "not set"},
      {"a mesh object without a renderer", heart,
       [](json& t) {
         // A child with a name and nothing else lets the reference resolve, so the missing
         // renderer is what gets reported.
         t["children"].push_back({{"name", "Bare"}});
         ComponentOf(t, "StencilController")["fields"]["stencilMeshObj"] = "Bare";
       },
       "content/templates/stencils/heart.json: StencilHeart: StencilController.stencilMeshObj: "
       "'Bare' has no MeshRenderer"},
      {"one count for two character models", heart,
       [](json& t) {
         // The braces make a one-entry array, one short of the two character models.
         ComponentOf(t,
                     "StencilController")["fields"]["currentStencil"]["characterUVCounts"] = {150};
       },
       "content/templates/stencils/heart.json: StencilHeart: "
       "StencilController.currentStencil.characterUVCounts: needs one entry per character model "
       "(2), has 1"},
      {"no collider", heart, [](json& t) { EraseComponent(t, "BoxCollider"); },
       "content/templates/stencils/heart.json: StencilHeart: an object tagged \"Stencil\" needs a "
       "BoxCollider to be pressed"},
      {"no StencilController", heart, [](json& t) { EraseComponent(t, "StencilController"); },
       "content/templates/stencils/heart.json: StencilHeart: an object tagged \"Stencil\" needs a "
       "StencilController"},
      {"a stencil not tagged", heart, [](json& t) { t["tag"] = "Untagged"; },
       "content/templates/stencils/heart.json: StencilHeart: StencilController: a stencil must be "
       "tagged \"Stencil\", or a press never reaches it"},
      {"a stencil with no parent", scene,
       [](json& s) {
         s["objects"].push_back({{"template", "templates/stencils/star.json"}});
       },
       "content/scenes/game.json: StencilStar: an object tagged \"Stencil\" needs a parent"},
      {"the laid-stencil container renamed", scene,
       [](json& s) {
         (*FindObject(s["objects"], "TargetStencilContainer"))["name"] = "LaidStencils";
         // The reference is renamed along with the container so that it still resolves and only
         // the naming rule is broken.
         json& input = ComponentOf(*FindObject(s["objects"], "InteractionController"),
                                   "InteractionController");
         input["fields"]["targetStencilContainer"] = "LaidStencils";
       },
       "content/scenes/game.json: InteractionController: "
       "InteractionController.targetStencilContainer: the laid-stencil container must be named "
       "\"TargetStencilContainer\", not 'LaidStencils'"},
      {"the strip named like the laid-stencil container", scene,
       [](json& s) {
         (*FindObject(s["objects"], "StencilContainer"))["name"] = "TargetStencilContainer";
         // Both components that refer to the strip follow the rename. They use the full path
         // because two objects now share the bare name.
         for (const char* owner : {"InteractionController", "LevelCreater"})
           ComponentOf(*FindObject(s["objects"], owner), owner)["fields"]["stencilContainer"] =
               "Props/StencilBG/TargetStencilContainer";
       },
       "content/scenes/game.json: InteractionController: InteractionController.stencilContainer: "
       "the strip must not be named \"TargetStencilContainer\""},
      {"the laid-stencil container without its controller", scene,
       [](json& s) { (*FindObject(s["objects"], "TargetStencilContainer")).erase("components"); },
       "InteractionController.targetStencilContainer: 'TargetStencilContainer' has no "
       "TargetStencilContainerController"},
      {"more drop spots than stencils", "levels/levels.json",
       [](json& l) {
         l["levels"][0]["dropSpots"] = {{0, 0, 0}, {0.1, 0, 0}};
       },
       "levels/levels.json: /levels/0/dropSpots: 2 drop spots for 1 stencils"},
      {"a drop spot off the body", "levels/levels.json",
       [](json& l) {
         // Spots are measured from the drop target: (0.6, 0, 0) has length 0.6, hence the 0.600000
         // in the message.
         l["levels"][2]["dropSpots"][1] = {0.6, 0, 0};
       },
       "levels/levels.json: /levels/2/dropSpots/1: lies 0.600000 from the drop target"},
      {"a highlight that never steps", scene,
       [](json& s) {
         ComponentOf(*FindObject(s["objects"], "Referance"),
                     "ReferanceController")["fields"]["smoothness"] = 0;
       },
       "content/scenes/game.json: Referance: ReferanceController.smoothness: must be above 0"},
  };
  for (const Damage& c : cases) {
    suntan::testing::TempContent copy;
    fs::copy(kContent, copy.folder(), fs::copy_options::recursive);
    json document = json::parse(std::ifstream(copy.folder() / c.file));
    c.damage(document);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the validation below reads it.
    std::ofstream(copy.folder() / c.file) << document.dump(2);
    const std::string errors = ValidationErrors(copy.folder());
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ":\n" << errors;
  }
}

}  // namespace
}  // namespace suntan::game::testing
