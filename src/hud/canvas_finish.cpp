#include "hud/canvas_controller.h"

namespace suntan::game {

void CanvasController::FinishLevel(bool) {}

Routine CanvasController::ShowFinishPanel(bool) {
  co_return;
}

Routine CanvasController::StartSliderAndStarAnimation() {
  co_return;
}

}  // namespace suntan::game
