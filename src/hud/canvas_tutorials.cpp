#include "hud/canvas_controller.h"

namespace suntan::game {

// The tutorial overlay and the finish panel hang off these handlers.

void CanvasController::StartTutorial(TutorialTypes) {}

void CanvasController::EndTutorial() {}

void CanvasController::StopTutorial() {}

void CanvasController::FinishLevel(bool) {}

}  // namespace suntan::game
