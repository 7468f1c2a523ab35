#pragma once

#include "flow/event_manager.h"
#include "flow/game_states.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

class CanvasController;
class LevelCreater;

// Holds the game state and the tutorial state, which the rest of the game
// reads through `instance`. The game state changes only through
// ChangeGameState, which keeps it on the transitions of CanChangeGameState.
class LevelController : public Component {
 public:
  static inline Ref<LevelController> instance;

  GameStates currentGameState{GameStates::Tutorial};
  TutorialStates currentTutorialState = TutorialStates::Start;
  FinishTypes currentFinishType = FinishTypes::Win;
  TutorialTypes currentTutorialType = TutorialTypes::Endless;
  Ref<LevelCreater> levelCreater;
  Ref<CanvasController> canvasController;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartTutorial(TutorialTypes tutorialType);
  void EndTutorial();
  void StartLevel();
  void ChangeGameState(GameStates gameState);
  void FinishLevel(bool isWin);
  void ClickNextButton();
  void ClickRestartButton();

  static void Bind(TypeBuilder<LevelController>& b);

 private:
  void MoveGameState(GameStates from, GameStates to);

  Ref<EventManager> subscribedTo_;
};

}  // namespace suntan::game
