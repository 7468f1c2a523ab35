/*
 * Polls for pause requests each frame and stops or restarts the game. Pausing sets the time scale
 * to 0, pauses the mixer, disables the components that read the pointer and shows the menu;
 * resuming reverses each of these. isPaused guards both ways, so the time scale and the list of
 * disabled components saved by Pause are put back once. Restarting and destruction go through
 * Resume as well.
 */
#include "flow/pause_controller.h"

#include "flow/event_manager.h"
#include "flow/level_now.h"
#include "platform/audio/mixer.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/services/pause_requests.h"

namespace suntan::game {
namespace {

bool LevelIsOver() {
  return InState(GameStates::Finish);
}

}  // namespace

void PauseController::Awake() {
  instance = this;
  // A request left from before this scene was loaded is not the player's now.
  if (PauseRequests* requests = runtime().service<PauseRequests>()) requests->Take();
}

void PauseController::Update() {
  PauseRequests* const requests = runtime().service<PauseRequests>();
  if (!requests) return;
  switch (requests->Take()) {
    case PauseRequest::None:
      break;
    case PauseRequest::Pause:
      Pause();
      break;
    // Back leaves one layer at a time: settings to menu, menu to play. During play it opens the
    // pause.
    case PauseRequest::Back:
      if (!isPaused) {
        Pause();
      } else if (settingsPanel && settingsPanel->activeSelf()) {
        CloseSettings();
      } else {
        Resume();
      }
      break;
  }
}

void PauseController::OnDestroy() {
  // The time scale and the mixer outlive the scene: a pause must not.
  if (isPaused) Resume();
  if (instance == this) instance = nullptr;
}

void PauseController::Pause() {
  if (isPaused || LevelIsOver()) return;
  isPaused = true;
  // Read before it is set to 0, and only on the first Pause: a second one would save 0, and Resume
  // would then leave the game standing still.
  timeScaleBeforePause = runtime().time().timeScale();
  runtime().time().set_timeScale(0);
  if (Mixer* mixer = runtime().service<Mixer>()) mixer->SetPaused(true);
  HoldSceneInput(true);
  ShowMenu(true, false);
}

void PauseController::Resume() {
  if (!isPaused) return;
  isPaused = false;
  runtime().time().set_timeScale(timeScaleBeforePause);
  if (Mixer* mixer = runtime().service<Mixer>()) mixer->SetPaused(false);
  HoldSceneInput(false);
  ShowMenu(false, false);
}

void PauseController::RestartLevel() {
  // Time, sound and input return before the listeners of the restart event run.
  Resume();
  if (EventManager* events = EventManager::instance.get()) events->ClickRestartButton();
}

void PauseController::OpenSettings() {
  if (isPaused) ShowMenu(false, true);
}

void PauseController::CloseSettings() {
  if (isPaused) ShowMenu(true, false);
}

void PauseController::HoldSceneInput(const bool hold) {
  if (!hold) {
    // A component destroyed during the pause no longer resolves and is skipped.
    for (const Ref<Component>& held : heldInput_)
      if (Component* component = held.get()) component->set_enabled(true);
    heldInput_.clear();
    return;
  }
  // The stencils and the bottle read the pointer themselves; while the menu
  // is up its presses are not theirs.
  for (PointerReader* reader : runtime().FindObjectsOfType<PointerReader>()) {
    auto* component = dynamic_cast<Component*>(reader);
    // A reader that was already disabled is not recorded, so Resume does not switch on something
    // the game had turned off.
    if (!component || !component->enabled()) continue;
    component->set_enabled(false);
    heldInput_.emplace_back(component);
  }
}

void PauseController::ShowMenu(const bool menu, const bool settings) {
  SetActive(pausePanel.get(), menu || settings);
  SetActive(pauseMenu.get(), menu);
  SetActive(settingsPanel.get(), settings);
}

bool GamePaused() {
  const PauseController* pause = PauseController::instance.get();
  return pause && pause->isPaused;
}

}  // namespace suntan::game
