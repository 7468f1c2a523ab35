/*
 * Extends GameWorld with the UI objects that tutorial tests need, built in code and wired straight
 * into the CanvasController's fields. Start loads the game, adds the overlay and the finish panel,
 * and then runs one frame, so the pieces are in place before the level's first frame uses them. A
 * test that must change a setting before that frame calls LoadGame and the Add methods itself. The
 * static helpers at the end read the state back from the current canvas.
 */
#pragma once

#include <string>

#include "flow/game_world.h"
#include "hud/star.h"

namespace suntan::game::testing {

// The game scene of GameWorld with the tutorial overlay and a whole finish
// panel: accuracy bar, percentage, three stars with their shine, level text.
struct HudScene : GameWorld {
  // A stored level of 1 means the first level is already done, which keeps its opening tutorial
  // out of the way. With firstLevel the store is left untouched, as on a new save.
  explicit HudScene(const bool firstLevel = false) {
    if (!firstLevel) store().SetInt("currentLevel", 1);
  }

  // Builds the scene, adds the HUD pieces, and runs the level's first frame.
  void Start() {
    // The order matters: the Add methods need the canvas that LoadGame creates, and the frame must
    // come last.
    LoadGame();
    AddTutorialOverlay();
    AddFinishPanel();
    driver.RunFrame();
  }

  void AddTutorialOverlay() {
    CanvasController& canvas = Canvas();
    GameObject& canvasObject = canvas.gameObject();
    GameObject& panel = Child(canvasObject, "TutorialPanel");
    panel.AddComponent<RectTransform>();
    // The container and its three panels start hidden, so a panel that is found shown was shown by
    // the game. The hand keeps its own active flag and is hidden through its parent.
    panel.SetActive(false);
    canvas.tutorialPanel = &panel;
    canvas.swipeTutorialPanel = &HiddenChild(panel, "SwipeTutorialPanel");
    canvas.endlessTutorialPanel = &HiddenChild(panel, "EndlessTutorialPanel");
    canvas.horizontalTutorialPanel = &HiddenChild(panel, "HorizontalTutorialPanel");
    GameObject& hand = Child(panel, "HandIcon");
    canvas.handIcon = hand.AddComponent<RectTransform>();
    hand.AddComponent<Image>();
  }

  void AddFinishPanel() {
    CanvasController& canvas = Canvas();
    canvas.levelCompletedTMP = Label(*canvas.winPanel, "LevelCompleted");
    // Placeholder text, here and on the percentage, lets a test tell whether the game has written
    // the label.
    canvas.levelCompletedTMP->text = "authored";
    GameObject& accuracy = HiddenChild(*canvas.winPanel, "AccuracyGroup");
    canvas.accuracySliderGroup = &accuracy;
    GameObject& fill = Child(accuracy, "Fill");
    fill.AddComponent<RectTransform>();
    canvas.accuracySliderIMG = fill.AddComponent<Image>();
    canvas.accuracySliderIMG->fillMethod = FillMethod::Horizontal;
    canvas.accuracySliderIMG->fillAmount = 0.25f;  // authored mid-way, to see it move
    canvas.accuracySliderTMP = Label(accuracy, "Percent");
    canvas.accuracySliderTMP->text = "authored";
    GameObject& starGroup = HiddenChild(*canvas.winPanel, "StarGroup");
    canvas.starGroup = &starGroup;
    for (int i = 0; i < 3; ++i) {
      GameObject& star = Child(starGroup, "Star" + std::to_string(i + 1));
      star.AddComponent<RectTransform>();
      star.AddComponent<Image>()->color = Color(0.3f, 0.3f, 0.3f, 1);
      canvas.stars.push_back(star.AddComponent<Star>());
      // The shine must be the star's first child, because PoppedStars looks at child 0.
      HiddenChild(star, "Shine").AddComponent<Image>();
    }
    canvas.hasAccuracySlider = true;
    canvas.hasStars = true;
  }

  GameObject& HiddenChild(GameObject& parent, const std::string& name) {
    GameObject& object = Child(parent, name);
    object.AddComponent<RectTransform>();
    object.SetActive(false);
    return object;
  }

  // --- reading the overlay --------------------------------------------------

  static Transform& Hand() { return Canvas().handIcon->transform(); }
  static Vec2 HandAt() { return Vec2(Hand().localPosition()); }
  // Reads the object's own flag and not its parents', so a panel inside a hidden container can
  // still count as shown. An empty reference counts as hidden.
  static bool Shown(const Ref<GameObject>& object) { return object && object->activeSelf(); }
  static int PoppedStars() {
    int popped = 0;
    for (const Ref<Star>& star : Canvas().stars)
      if (star->transform().GetChild(0)->gameObject().activeSelf()) ++popped;
    return popped;
  }
  float Now() const { return static_cast<float>(runtime.time().time()); }
};

}  // namespace suntan::game::testing
