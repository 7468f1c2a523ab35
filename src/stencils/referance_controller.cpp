#include "stencils/referance_controller.h"

namespace suntan::game {

void ReferanceController::Awake() {
  instance = this;
}

void ReferanceController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ReferanceController::StartColorChange() {}
void ReferanceController::StopColorChange() {}
Routine ReferanceController::LerpColor() {
  co_return;
}

}  // namespace suntan::game
