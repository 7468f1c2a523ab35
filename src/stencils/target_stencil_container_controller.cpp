#include "stencils/target_stencil_container_controller.h"

namespace suntan::game {

void TargetStencilContainerController::Awake() {
  instance = this;
}

void TargetStencilContainerController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void TargetStencilContainerController::SetActiveStencilCollider(bool) {}

float TargetStencilContainerController::ControlTargetStencil() {
  return 0;
}

}  // namespace suntan::game
