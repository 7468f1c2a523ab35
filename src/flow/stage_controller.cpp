/*
 * Carries the level from one stage to the next and into its ending. The work on the strip and the
 * sunbather sits in three functions that are assigned from outside, and an unset one is skipped.
 * The free functions at the end forward to the live controller, and without one they do nothing or
 * answer false.
 */
#include "flow/stage_controller.h"

#include "flow/camera_controller.h"
#include "flow/level_now.h"
#include "platform/core/game_object.h"

namespace suntan::game {
namespace {

const Vec3 kLevelSliderAway(0, 150, 0);
constexpr float kLevelSliderAwayWait = 0.5f;

StageController* Stages() {
  return StageController::instance.get();
}

}  // namespace

void StageController::Bind(TypeBuilder<StageController>& b) {
  SUNTAN_FIELD(b, interactionController);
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
  // Clears the slot only if it is still this controller's, so one that has since taken its place
  // stays reachable.
  if (instance == this) instance = nullptr;
}

void StageController::ChangeStage() {
  if (sendSwipedStencilOff) sendSwipedStencilOff();
  // Passing this controller as the runner ties the tanning routine to it and not to the stencil
  // just sent off.
  if (startBodyChanging) startBodyChanging(*this);
}

void StageController::DoneStage() {
  if (const CameraController* cameras = CameraController::instance.get()) {
    // Every direct child of the camera object is hidden, so anything parented there disappears at
    // the end of the level.
    for (Transform* prop : cameras->transform().children()) prop->gameObject().SetActive(false);
  }
  if (startEndActions) startEndActions(*this);
  SetActive(lightEffect.get(), true);
  ShowFinishHud();
  StartRoutine(WaitFinishLevel());
}

Routine StageController::WaitFinishLevel() {
  StartRoutine(SlideLevelSlider(kLevelSliderAway));
  co_await Seconds{kLevelSliderAwayWait};
}

// The stages' part of the level now.

void ChangeStage() {
  if (StageController* stages = Stages()) stages->ChangeStage();
}

void CompleteStages() {
  if (StageController* stages = Stages()) stages->stageCompleted = true;
}

bool StagesCompleted() {
  const StageController* stages = Stages();
  return stages && stages->stageCompleted;
}

void DoneStage() {
  if (StageController* stages = Stages()) stages->DoneStage();
}

void SetStageLight(const bool on) {
  if (const StageController* stages = Stages()) SetActive(stages->lightEffect.get(), on);
}

}  // namespace suntan::game
