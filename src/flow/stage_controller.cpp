#include "flow/stage_controller.h"

#include "character/character_controller.h"
#include "flow/camera_controller.h"
#include "flow/level_now.h"
#include "platform/core/game_object.h"
#include "stencils/interaction_controller.h"

namespace suntan::game {
namespace {

const Vec3 kLevelSliderAway(0, 150, 0);
constexpr float kLevelSliderAwayWait = 0.5f;

}  // namespace

void StageController::Bind(TypeBuilder<StageController>& b) {
  SUNTAN_FIELD(b, interactionController);
  SUNTAN_FIELD(b, characterController);
  SUNTAN_FIELD(b, lightEffect);
  SUNTAN_FIELD(b, waitingTime);
  SUNTAN_FIELD(b, stageCompleted);
  SUNTAN_METHOD(b, ChangeStage);
  SUNTAN_METHOD(b, DoneStage);
}

void StageController::Awake() {
  instance = this;
}

void StageController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void StageController::ChangeStage() {
  characterController = LevelCharacter<CharacterController>();
  if (InteractionController* interaction = interactionController.get())
    interaction->MoveStencilToEndPoint();
  if (CharacterController* character = characterController.get())
    StartRoutine(character->StartBodyChanging());
}

void StageController::DoneStage() {
  if (const CameraController* cameras = CameraController::instance.get()) {
    for (Transform* prop : cameras->transform().children()) prop->gameObject().SetActive(false);
  }
  if (CharacterController* character = characterController.get())
    StartRoutine(character->DoneEndActions());
  SetActive(lightEffect.get(), true);
  ShowFinishHud();
  StartRoutine(WaitFinishLevel());
}

Routine StageController::WaitFinishLevel() {
  StartRoutine(SlideLevelSlider(kLevelSliderAway));
  co_await Seconds{kLevelSliderAwayWait};
}

}  // namespace suntan::game
