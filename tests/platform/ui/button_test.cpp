/*
 * Drives a button from scripted pointer input to its click listeners on a headless runtime. The
 * scene schedules a press and a release on coming frames, runs those frames and counts the clicks
 * they caused. The tests vary where the two events land, the state of the button and what lies
 * over it.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_system.h"

namespace suntan {
namespace {

// Notes every frame in which the runtime's pointer went down.
class PressWatcher : public Component {
 public:
  std::vector<int64_t> pressFrames;
  void Update() override {
    if (runtime().pointer().pressed) pressFrames.push_back(time().frameCount());
  }
};

// A "Next" button of 200 x 80 in the middle of the 540 x 960 screen, with a
// label over it.
struct ButtonScene {
  ButtonScene() {
    GameObject& canvasObject = runtime.CreateObject("Canvas");
    canvas = canvasObject.AddComponent<Canvas>();
    GameObject& object = runtime.CreateObject("Next", &canvasObject.transform());
    object.AddComponent<RectTransform>()->sizeDelta = {200, 80};
    object.AddComponent<Image>();
    button = object.AddComponent<Button>();
    // The listener captures this, so a scene must stay where it was built and not be copied or
    // moved.
    button->onClick.AddListener([this] { ++clicks; });
    GameObject& label = runtime.CreateObject("Label", &object.transform());
    // The label is larger than the button on purpose: its overhang shows whether a label can widen
    // the area that takes clicks.
    label.AddComponent<RectTransform>()->sizeDelta = {400, 200};
    label.AddComponent<TextLabel>()->text = "Next";
    watcher = runtime.CreateObject("Input").AddComponent<PressWatcher>();
  }
  int Tap(const Vec2 down, const Vec2 up) {
    // Scripts use absolute frame numbers. If the current frame is 4, the press comes on 5 and the
    // release on 7, and running four frames reaches 8, one past the release.
    const int64_t first = runtime.frame() + 1;
    driver.SetScript({{first, PointerAction::Down, down}, {first + 2, PointerAction::Up, up}});
    // Returning the difference lets one scene serve many taps in a row.
    const int before = clicks;
    driver.Run(4);
    return clicks - before;
  }

  Runtime runtime;
  // Declared after runtime because it is constructed from it, and so also destroyed before it.
  HeadlessDriver driver{runtime};
  Canvas* canvas = nullptr;
  Button* button = nullptr;
  PressWatcher* watcher = nullptr;
  int clicks = 0;
};

// The centred button covers x 170 to 370 and y 440 to 520, so (300, 500) is inside and (100, 500)
// is to its left.
constexpr Vec2 kOnButton{300, 500};
constexpr Vec2 kBesideButton{100, 500};

TEST(Buttons, ClickOnAPressAndReleaseInsideThem) {
  ButtonScene scene;
  struct Case {
    const char* name;
    Vec2 down, up;
    int clicks;
  };
  // A click needs both ends inside the button. (270, 560) is above 520 but within the label, which
  // spans y 380 to 580.
  for (const Case c :
       {Case{"tap", kOnButton, kOnButton, 1}, Case{"slide within", kOnButton, {360, 510}, 1},
        Case{"slide off", kOnButton, kBesideButton, 0},
        Case{"slide on", kBesideButton, kOnButton, 0},
        Case{"beside", kBesideButton, kBesideButton, 0},
        Case{"on the label's overhang", {270, 560}, {270, 560}, 0}}) {
    EXPECT_EQ(scene.Tap(c.down, c.up), c.clicks) << c.name;
  }
}

TEST(Buttons, ThePressIsStillSeenByThePointerInput) {
  ButtonScene scene;
  scene.Tap(kOnButton, kOnButton);
  EXPECT_EQ(scene.clicks, 1);
  // A single entry shows that the button does not swallow the press, and that a held pointer does
  // not count as pressed again.
  EXPECT_EQ(scene.watcher->pressFrames, (std::vector<int64_t>{1}));
}

TEST(Buttons, DoNothingWhenNotInteractableSwitchedOffHiddenOrCovered) {
  ButtonScene scene;
  scene.button->interactable = false;
  EXPECT_EQ(scene.Tap(kOnButton, kOnButton), 0) << "not interactable";
  scene.button->interactable = true;

  scene.button->set_enabled(false);
  EXPECT_EQ(scene.Tap(kOnButton, kOnButton), 0) << "switched off";
  scene.button->set_enabled(true);

  // Scripted by hand because Tap would run all its frames at once, while the button has to be
  // hidden between press and release.
  scene.driver.SetScript({{scene.runtime.frame() + 1, PointerAction::Down, kOnButton},
                          {scene.runtime.frame() + 3, PointerAction::Up, kOnButton}});
  scene.driver.RunFrame();
  scene.button->gameObject().SetActive(false);
  scene.driver.Run(3);
  EXPECT_EQ(scene.clicks, 0) << "hidden before the release";
  scene.button->gameObject().SetActive(true);
  // Exactly one click also shows that the press broken off above left nothing behind.
  EXPECT_EQ(scene.Tap(kOnButton, kOnButton), 1) << "shown again";

  // A panel over the button takes the press, unless it lets presses through.
  GameObject& cover = scene.runtime.CreateObject("Cover", &scene.canvas->transform());
  // Created after the button under the same canvas, the cover is drawn later and so lies on top of
  // it.
  cover.AddComponent<RectTransform>()->sizeDelta = {540, 960};
  Image* coverImage = cover.AddComponent<Image>();
  EXPECT_EQ(scene.Tap(kOnButton, kOnButton), 0) << "covered";
  coverImage->raycastTarget = false;
  EXPECT_EQ(scene.Tap(kOnButton, kOnButton), 1) << "the cover lets presses through";

  EXPECT_EQ(ButtonAt(scene.runtime, kOnButton), scene.button);
  // This point lies under the label's overhang, x 70 to 470, so a null result shows that the label
  // does not take presses either.
  EXPECT_EQ(GraphicAt(scene.runtime, kBesideButton), nullptr);
}

TEST(Buttons, ClicksRunConfiguredAndRuntimeListenersInOrder) {
  ButtonScene scene;
  std::vector<std::string> order;
  scene.button->onClick.AddListener([&] { order.push_back("first"); });
  scene.button->onClick.AddListener([&] { order.push_back("second"); });
  scene.Tap(kOnButton, kOnButton);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace suntan
