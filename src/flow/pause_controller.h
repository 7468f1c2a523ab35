#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

// The pause menu: the pause button, Esc on the desktop and a hidden page in
// the browser stop the game's time, its sound and the player's input on the
// scene, and show Resume, Restart level and Settings.
class PauseController : public Component {
 public:
  static inline Ref<PauseController> instance;

  Ref<GameObject> pausePanel;
  Ref<GameObject> pauseMenu;
  Ref<GameObject> settingsPanel;

  bool isPaused = false;
  float timeScaleBeforePause = 1;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Pause();
  void Resume();
  // Leaves the pause and plays the level again from its start.
  void RestartLevel();
  void OpenSettings();
  void CloseSettings();

  static void Bind(TypeBuilder<PauseController>& b) {
    SUNTAN_FIELD(b, pausePanel);
    SUNTAN_FIELD(b, pauseMenu);
    SUNTAN_FIELD(b, settingsPanel);
    SUNTAN_FIELD(b, isPaused);
    SUNTAN_METHOD(b, Pause);
    SUNTAN_METHOD(b, Resume);
    SUNTAN_METHOD(b, RestartLevel);
    SUNTAN_METHOD(b, OpenSettings);
    SUNTAN_METHOD(b, CloseSettings);
  }

 private:
  void HoldSceneInput(bool hold);
  void ShowMenu(bool menu, bool settings);

  std::vector<Ref<Component>> heldInput_;
};

}  // namespace suntan::game
