// Authored controls reach CanvasController.GameObjectActivater through a
// configured call that names the object to show or hide.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_runtime.h"
#include "app/type_registration.h"
#include "hud/canvas_controller.h"
#include "platform/content/content.h"
#include "platform/content/temp_content.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/ui/button.h"

namespace suntan::game::testing {
namespace {

using ::suntan::testing::TempContent;
using ::testing::HasSubstr;

// The method key is left open at the end, so `extra` must begin with the quoted method name and
// may go on with more fields. `"NextLevel", "object": "Canvas/Panel"` gives the method NextLevel
// and an object field beside it.
std::string Call(const std::string& extra) {
  return R"({"target": "Canvas", "component": "CanvasController", "method": )" + extra + "}";
}

// The object sits at the scene's root, so its name is also the path that Click looks up.
std::string ButtonCalling(const std::string& name, const std::string& call) {
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "Button", "fields": {"onClick": [)" + call + "]}}]}";
}

// A scene with everything it needs to run. Members are destroyed in reverse order, so the content
// and the runtime go before the registry they were wired to, and the files go last. The log's echo
// is off while a scene lives, because some tests load bad calls on purpose.
struct ActivaterScene {
  ActivaterScene() {
    Log::SetEchoToStderr(false);
    RegisterAllTypes(registry);
  }
  ~ActivaterScene() { Log::SetEchoToStderr(true); }

  // The canvas with a hidden panel, then `objects` (a JSON list's items).
  bool Load(const std::string& objects) {
    files.WriteGame();
    files.Write("scenes/main.json",
                R"({"objects": [{"name": "Canvas", "components": [{"type": "CanvasController"}],
                      "children": [{"name": "Panel", "active": false}]}, )" +
                    objects + "]}");
    // Content is made only after both files are written, and the runtime is wired before it loads
    // the scene.
    content = std::make_unique<Content>(files.folder());
    WireGameRuntime(runtime, registry, *content, InMemoryServices());
    runtime.LoadSceneNow(0);
    // Read after the load, so that errors raised while building the scene count too.
    return content->errors().empty();
  }

  // Invokes the event directly, with no pointer input and no frame. The path and its Button must
  // exist, since neither lookup is checked.
  void Click(const std::string& path) {
    runtime.Find(path)->GetComponent<Button>()->onClick.Invoke();
  }
  bool Shown(const std::string& path) { return runtime.Find(path)->activeSelf(); }
  std::string Errors() const {
    std::string all;
    for (const LoadError& error : content->errors()) all += error.ToString() + "\n";
    return all;
  }

  TempContent files;
  TypeRegistry registry;
  Runtime runtime;
  std::unique_ptr<Content> content;
};

TEST(GameObjectActivater, ButtonsShowAndHideTheObjectTheirCallNames) {
  ActivaterScene scene;
  const std::string show = R"("GameObjectActivater", "object": "Canvas/Panel", "argument": true)";
  const std::string hide = R"("GameObjectActivater", "object": "Canvas/Panel", "argument": false)";
  ASSERT_TRUE(
      scene.Load(ButtonCalling("Show", Call(show)) + ", " + ButtonCalling("Hide", Call(hide))))
      << scene.Errors();
  // The panel is authored inactive, so the first click has something to change.
  ASSERT_FALSE(scene.Shown("Canvas/Panel"));
  scene.Click("Show");
  EXPECT_TRUE(scene.Shown("Canvas/Panel"));
  // A second show must leave the panel shown: the call sets the state and does not toggle it.
  scene.Click("Show");
  EXPECT_TRUE(scene.Shown("Canvas/Panel"));
  scene.Click("Hide");
  EXPECT_FALSE(scene.Shown("Canvas/Panel"));
}

// A destroyed target leaves the call with nothing to show: it does nothing.
TEST(GameObjectActivater, ACallWhoseObjectIsGoneDoesNothing) {
  ActivaterScene scene;
  ASSERT_TRUE(scene.Load(ButtonCalling(
      "Show", Call(R"("GameObjectActivater", "object": "Canvas/Panel", "argument": true)"))))
      << scene.Errors();
  scene.runtime.Destroy(scene.runtime.Find("Canvas/Panel"));
  // A frame runs before the click, so a destruction that waits for the frame's work is done by
  // then.
  HeadlessDriver(scene.runtime).RunFrame();
  scene.Click("Show");
  EXPECT_EQ(scene.runtime.Find("Canvas/Panel"), nullptr);
}

TEST(GameObjectActivater, CallsThatMisnameTheirObjectAreLoadErrors) {
  struct Case {
    const char* call;
    const char* error;
  };
  // In order: no object, an object that is not a string, a path that finds nothing, no argument,
  // and an object given to a method that takes none. The error needs only to contain the fragment.
  const Case cases[] = {
      {R"("GameObjectActivater", "argument": true)", "needs an \"object\""},
      {R"("GameObjectActivater", "object": 3, "argument": true)", "needs an \"object\""},
      {R"("GameObjectActivater", "object": "Canvas/Nowhere", "argument": true)", "Canvas/Nowhere"},
      {R"("GameObjectActivater", "object": "Canvas/Panel")", "needs an \"argument\""},
      {R"("NextLevel", "object": "Canvas/Panel")", "takes no \"object\""},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case, so one case's errors cannot satisfy the next.
    ActivaterScene scene;
    EXPECT_FALSE(scene.Load(ButtonCalling("Show", Call(c.call)))) << c.call;
    EXPECT_THAT(scene.Errors(), HasSubstr(c.error)) << c.call;
  }
}

// Each copy of a template hides its own panel, not the template's or the
// other copy's.
TEST(GameObjectActivater, TemplateCopiesCallOnTheirOwnObject) {
  ActivaterScene scene;
  // The target and the object are both given relative to the template's own root, so the calls
  // name nothing outside the copy.
  scene.files.Write("templates/toggle.json", R"({"name": "Toggle",
    "components": [{"type": "CanvasController"}, {"type": "Button", "fields": {"onClick": [
      {"target": ".", "component": "CanvasController", "method": "GameObjectActivater",
       "object": "Panel", "argument": false}]}}],
    "children": [{"name": "Panel"}]})");
  ASSERT_TRUE(scene.Load(R"({"template": "templates/toggle.json", "name": "One"},
                           {"template": "templates/toggle.json", "name": "Two"})"))
      << scene.Errors();
  scene.Click("One");
  EXPECT_FALSE(scene.Shown("One/Panel"));
  // Two's panel is checked before its own button is clicked, which is what would catch a call
  // bound to the wrong copy.
  EXPECT_TRUE(scene.Shown("Two/Panel"));
  scene.Click("Two");
  EXPECT_FALSE(scene.Shown("Two/Panel"));
}

}  // namespace
}  // namespace suntan::game::testing
