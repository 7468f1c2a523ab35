#include "flow/stage_controller.h"

#include "character/character_controller.h"
#include "stencils/interaction_controller.h"

namespace suntan::game {

void StageController::Bind(TypeBuilder<StageController>& b) {
  using S = StageController;
  b.Field("interactionController", &S::interactionController)
      .Field("characterController", &S::characterController)
      .Field("lightEffect", &S::lightEffect)
      .Field("waitingTime", &S::waitingTime)
      .Field("stageCompleted", &S::stageCompleted)
      .Method("ChangeStage", &S::ChangeStage)
      .Method("DoneStage", &S::DoneStage);
}

void StageController::Awake() {
  instance = this;
}

void StageController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void StageController::ChangeStage() {}
void StageController::DoneStage() {}
Routine StageController::WaitFinishLevel() {
  co_return;
}

}  // namespace suntan::game
