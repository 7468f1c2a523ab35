#include "suncream/drag_handler.h"

namespace suntan::game {

void DragHandler::Awake() {}
void DragHandler::Update() {}
void DragHandler::OnPointerDown() {}
void DragHandler::OnPointerUp() {}
void DragHandler::DragObject() {}
Routine DragHandler::Rotate(Quat) {
  co_return;
}
void DragHandler::StopRotate() {}
Routine DragHandler::StartBlendSunCream() {
  co_return;
}
Routine DragHandler::SetActiveParticle() {
  co_return;
}
Routine DragHandler::MoveSunCreamStartPos() {
  co_return;
}
Vec3 DragHandler::PointerWorldPoint() const {
  return Vec3(0);
}
void DragHandler::SetStreamActive(bool) {}
bool DragHandler::TakeSwipeFor(const Ref<StencilController>&) {
  return false;
}
void DragHandler::StartSwipeAway() {}

void ParticleController::Update() {}

}  // namespace suntan::game
