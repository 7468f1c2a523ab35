#include "hud/canvas_controller.h"

namespace suntan::game {

void CanvasController::StartTutorial(TutorialTypes) {}

void CanvasController::EndTutorial() {}

void CanvasController::StopTutorial() {}

Routine CanvasController::CheckScreenClicked() {
  co_return;
}

Routine CanvasController::SwipeMoveHandIcon(float, float, float, float, float) {
  co_return;
}

Routine CanvasController::MoveHandIcon() {
  co_return;
}

}  // namespace suntan::game
