/*
 * Keeps the current game state and tutorial state, and moves them in answer to game events. Awake
 * subscribes to the EventManager, so that manager must already exist; Start then announces the
 * level through it. State changes end in MoveGameState, where debug builds refuse a transition
 * that CanChangeGameState does not allow.
 */
#include "flow/level_controller.h"

#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace suntan::game {

void LevelController::Bind(TypeBuilder<LevelController>& b) {
  SUNTAN_FIELD(b, currentGameState);
  SUNTAN_FIELD(b, currentTutorialState);
  SUNTAN_FIELD(b, currentFinishType);
  SUNTAN_FIELD(b, currentTutorialType);
  SUNTAN_FIELD(b, levelCreater);
  SUNTAN_FIELD(b, canvasController);
  SUNTAN_METHOD(b, StartTutorial);
  SUNTAN_METHOD(b, EndTutorial);
  SUNTAN_METHOD(b, StartLevel);
  SUNTAN_METHOD(b, ChangeGameState);
  SUNTAN_METHOD(b, FinishLevel);
  SUNTAN_METHOD(b, ClickNextButton);
  SUNTAN_METHOD(b, ClickRestartButton);
}

void LevelController::Awake() {
  runtime().time().set_targetFrameRate(60);
  instance = this;
  if (EventManager* events = EventManager::instance.get()) {
    SubscribeGameEvents(*events, this);
    subscribedTo_ = events;
  } else {
    Log::Error("LevelController: no EventManager was created before it");
  }
}

void LevelController::Start() {
  if (EventManager* events = EventManager::instance.get()) events->StartLevel();
}

void LevelController::OnDestroy() {
  // Uses the manager remembered in Awake, not the current EventManager::instance, which may by now
  // be another one or null.
  if (EventManager* events = subscribedTo_.get()) UnsubscribeGameEvents(*events, this);
  subscribedTo_ = nullptr;
  // A newer controller may have taken over `instance`; only its present holder clears it.
  if (instance == this) instance = nullptr;
}

void LevelController::StartTutorial(TutorialTypes) {
  currentTutorialState = TutorialStates::Start;
}

void LevelController::EndTutorial() {
  currentTutorialState = TutorialStates::End;
}

void LevelController::StartLevel() {
  // A null level covers both unset references and an index LevelAt cannot serve; the game state
  // then stays as it was.
  const Level* level =
      levelCreater && canvasController ? levelCreater->LevelAt(canvasController->level) : nullptr;
  if (!level) {
    Log::Error("LevelController: there is no level to start");
    return;
  }
  // A level started again begins from the top, whatever state the last one left.
  MoveGameState(GameStates::Tutorial,
                level->isMale ? GameStates::StencilPuzzle : GameStates::TakingOfShirt);
}

void LevelController::ChangeGameState(const GameStates gameState) {
  MoveGameState(currentGameState, gameState);
}

// `from` is what the check judges, not necessarily currentGameState: StartLevel passes Tutorial so
// that a restart from Finish is checked as a fresh start. With NDEBUG defined the check is
// compiled out and `to` is stored unconditionally.
void LevelController::MoveGameState([[maybe_unused]] const GameStates from, const GameStates to) {
#ifndef NDEBUG
  if (!CanChangeGameState(from, to)) {
    Log::Error("LevelController: the game state cannot go from " + std::string(EnumName(from)) +
               " to " + std::string(EnumName(to)));
    return;
  }
#endif
  currentGameState = to;
}

void LevelController::FinishLevel(bool) {
  ChangeGameState(GameStates::Finish);
}

void LevelController::ClickNextButton() {
  Log::Info("ClickNextButton");
}

void LevelController::ClickRestartButton() {
  Log::Info("ClickRestartButton");
}

}  // namespace suntan::game
