/*
 * Publishes the scene's event hub through `instance` and passes each call on to the subscribers of
 * the matching event.
 */
#include "flow/event_manager.h"

namespace suntan::game {

void EventManager::Awake() {
  instance = this;
}

void EventManager::OnDestroy() {
  // A hub destroyed after another has taken over `instance` must leave the newer one in place.
  if (instance == this) instance = nullptr;
}

void EventManager::StartTutorial(const TutorialTypes tutorialType) {
  OnStartTutorial.Invoke(tutorialType);
}

void EventManager::EndTutorial() {
  OnEndTutorial.Invoke();
}

void EventManager::StartLevel() {
  OnStartLevel.Invoke();
}

void EventManager::FinishLevel(const bool isWin) {
  OnFinishLevel.Invoke(isWin);
}

void EventManager::LevelBuilt(const Level& level) {
  OnLevelBuilt.Invoke(level);
}

void EventManager::ClickNextButton() {
  OnClickNextButton.Invoke();
}

void EventManager::ClickRestartButton() {
  OnClickRestartButton.Invoke();
}

}  // namespace suntan::game
