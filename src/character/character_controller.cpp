#include "character/character_controller.h"

#include "flow/camera_controller.h"
#include "flow/level_controller.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/rect_transform.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

// Camera to the stencil view and the stencil background in, after half a second.
void OpenStencilStage(CameraController& cameras) {
  cameras.MoveObject(cameras.camera, cameras.zoomInRef, cameras.moveCamera, cameras.camMoveTime,
                     0.5f);
  cameras.MoveObject(cameras.stencilBG, cameras.stencilsBGIn, cameras.moveStencilsBG,
                     cameras.stencilsBGMoveTime, 0.5f);
}

}  // namespace

void CharacterController::Start() {
  cameraController = CameraController::instance;
}

void CharacterController::StartGameMale() {
  // Called during the level set-up, before this component's own first frame.
  cameraController = CameraController::instance;
  if (WasStarted(startGameMale)) return;
  startGameMale = StartRoutine(_StartGameMale());
}

Routine CharacterController::_StartGameMale() {
  if (LevelController* level = LevelController::instance.get())
    level->currentGameState = GameStates::StencilPuzzle;
  if (CameraController* cameras = cameraController.get()) OpenStencilStage(*cameras);
  co_await Seconds{0.5f};
  const CanvasController* canvas = CanvasController::instance.get();
  if (canvas && canvas->levelSlider) {
    StartRoutine(CanvasController::GoToTargetPosition(
        canvas->levelSlider->GetComponent<RectTransform>(), Vec3(0)));
  }
}

void CharacterController::BlendSwimSuit() {}
Routine CharacterController::StartBlendSwimSuit() {
  co_return;
}
Routine CharacterController::StartBodyChanging() {
  co_return;
}
Routine CharacterController::StopGraduallyFade() {
  co_return;
}
void CharacterController::ResetSwimSuit() {}
Routine CharacterController::DoneEndActions() {
  co_return;
}
void CharacterController::StartAnimation() {}
Routine CharacterController::PlayAnimation(std::string) {
  co_return;
}
Routine CharacterController::PlayBlendSwimSuit() {
  co_return;
}

}  // namespace suntan::game
