// What authored content may get wrong about the HUD, and how it is told.

#include <gtest/gtest.h>

#include <string>

#include "app/type_registration.h"
#include "flow/event_manager.h"
#include "platform/content/content.h"
#include "platform/content/temp_content.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/render/render_types.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_types.h"

namespace suntan::game::testing {
namespace {

// Gives one scene object as JSON text. The optional child is authored inactive and is what the
// star rule looks for, so Star("B", false) is a star that must be refused, while Star("B", true)
// passes.
std::string Star(const std::string& name, const bool withChild) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Star"}])" +
         (withChild ? R"(, "children": [{"name": "Shine", "active": false}])" : "") + "}";
}

// A scene with a canvas whose finish panel lists `stars`, under a star group
// holding `objects`.
std::string CanvasScene(const std::string& stars, const std::string& objects) {
  // Both arguments are pasted in as raw JSON. `stars` has to be a whole array with its own
  // brackets, while `objects` is a bare comma-separated list, because the brackets around the
  // children are part of this text. A star named "A" then has the path "Canvas/Stars/A".
  return R"({"objects": [{"name": "Canvas", "components": [
             {"type": "CanvasController", "fields": {"stars": )" +
         stars + R"(}}], "children": [{"name": "Stars", "children": [)" + objects + "]}]}]}";
}

struct HudContent : ::testing::Test {
  // The types are registered and the game file names its single scene before a test body runs. The
  // scene itself is left to the tests, which write it under the same path.
  HudContent() {
    RegisterAllTypes(registry);
    folder.WriteGame(R"(["scenes/main.json"])");
  }

  // Replaces the scene file and reads it through a new Content, so each call judges just the text
  // it was given. The errors come back by value because the Content ends with the call.
  std::vector<LoadError> Validate(const std::string& scene) {
    folder.Write("scenes/main.json", scene);
    Content content(folder.folder());
    return content.Validate(registry).errors;
  }

  TypeRegistry registry;
  suntan::testing::TempContent folder;
};

TEST_F(HudContent, ThreeStarsWithChildrenLoad) {
  const auto errors =
      Validate(CanvasScene(R"(["Canvas/Stars/A", "Canvas/Stars/B", "Canvas/Stars/C"])",
                           Star("A", true) + "," + Star("B", true) + "," + Star("C", true)));
  // The streamed front() runs only when the expectation fails, which means the list has an entry
  // to take.
  EXPECT_TRUE(errors.empty()) << errors.front().ToString();
}

TEST_F(HudContent, FewerThanThreeStarsIsAnError) {
  const auto errors = Validate(CanvasScene(R"(["Canvas/Stars/A", "Canvas/Stars/B"])",
                                           Star("A", true) + "," + Star("B", true)));
  // An ASSERT and not an EXPECT, because the lines below index into the list and must not run on
  // an empty one.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].component, "CanvasController");
  EXPECT_EQ(errors[0].field, "stars");
  EXPECT_NE(errors[0].message.find("at least 3 stars, got 2"), std::string::npos)
      << errors[0].message;
}

TEST_F(HudContent, AStarWithoutAChildIsAnError) {
  const auto errors =
      Validate(CanvasScene(R"(["Canvas/Stars/A", "Canvas/Stars/B", "Canvas/Stars/C"])",
                           Star("A", true) + "," + Star("B", false) + "," + Star("C", true)));
  ASSERT_EQ(errors.size(), 1u);
  // The index counts from zero, so stars[1] is B, the second entry. A and C have their child,
  // which is why a single error is expected.
  EXPECT_EQ(errors[0].field, "stars[1]");
  EXPECT_NE(errors[0].message.find("'Canvas/Stars/B' has no child"), std::string::npos)
      << errors[0].message;
}

TEST_F(HudContent, AStarListEntryThatIsNoStarIsAnError) {
  // The third entry names the group "Canvas/Stars", an object that exists but carries no Star
  // component. The list still has three entries, so the error concerns that entry and not the
  // count.
  const auto errors =
      Validate(CanvasScene(R"(["Canvas/Stars/A", "Canvas/Stars/B", "Canvas/Stars"])",
                           Star("A", true) + "," + Star("B", true)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].field, "stars[2]");
}

TEST_F(HudContent, ATutorialTypeOutsideTheListIsAnError) {
  // The field is given as a number here, and 9 belongs to no tutorial type.
  const auto errors = Validate(R"({"objects": [{"name": "Level", "components": [
      {"type": "LevelController", "fields": {"currentTutorialType": 9}}]}]})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].field, "currentTutorialType");
}

// A control that raises a tutorial names it, or gives its number.
std::string TutorialButton(const std::string& argument) {
  // The argument is pasted in as raw JSON, so a number is passed as 9 but a name has to bring its
  // own quotes, as in R"("DragSunCream")".
  return R"({"objects": [{"name": "Events", "components": [{"type": "EventManager"}]},
             {"name": "Button", "components": [{"type": "Button", "fields": {"onClick": [
               {"target": "Events", "component": "EventManager", "method": "StartTutorial",
                "argument": )" +
         argument + "}]}}]}]}";
}

TEST_F(HudContent, AControlRaisingATutorialOutsideTheListIsAnError) {
  // Covers a number above the list, one below it and a misspelt name. All three must be blamed on
  // the button's first onClick entry and name the type that was expected.
  for (const char* argument : {"9", "-1", R"("DragSunCraem")"}) {
    SCOPED_TRACE(argument);
    const auto errors = Validate(TutorialButton(argument));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].field, "onClick[0]");
    EXPECT_NE(errors[0].message.find("TutorialTypes"), std::string::npos) << errors[0].message;
  }
  // The number and the name mean the same tutorial. Here the scene is really built and the button
  // invoked, which shows that the argument reaches the event and not merely that it passes
  // validation.
  for (const char* argument : {"4", R"("DragSunCream")"}) {
    SCOPED_TRACE(argument);
    folder.Write("scenes/main.json", TutorialButton(argument));
    Content content(folder.folder());
    Runtime runtime;
    runtime.set_registry(&registry);
    ASSERT_TRUE(content.BuildScene(runtime, 0)) << content.errors().front().ToString();
    std::vector<TutorialTypes> raised;
    // The listener is added after the scene is built, when the EventManager exists, and before the
    // click.
    EventManager::instance->OnStartTutorial.Add(
        [&](TutorialTypes type) { raised.push_back(type); });
    runtime.Find("Button")->GetComponent<Button>()->onClick.Invoke();
    // Comparing whole vectors also checks the count: a click that raised the event twice would
    // fail.
    EXPECT_EQ(raised, std::vector<TutorialTypes>{TutorialTypes::DragSunCream});
  }
}

}  // namespace
}  // namespace suntan::game::testing
