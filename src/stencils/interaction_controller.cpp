#include "stencils/interaction_controller.h"

#include "character/character_controller.h"
#include "flow/camera_controller.h"

namespace suntan::game {

void InteractionController::Bind(TypeBuilder<InteractionController>& b) {
  using I = InteractionController;
  b.Field("targetStencilContainer", &I::targetStencilContainer)
      .Field("targetStencilPoint", &I::targetStencilPoint)
      .Field("stencilContainer", &I::stencilContainer)
      .Field("sunCreamStartPos", &I::sunCreamStartPos)
      .Field("slideStencils", &I::slideStencils)
      .Field("movableStencil", &I::movableStencil)
      .Field("movableSunCream", &I::movableSunCream)
      .Field("timer", &I::timer)
      .Field("stencilSwipeSpeed", &I::stencilSwipeSpeed)
      .Field("stencilMoveTargetSpeed", &I::stencilMoveTargetSpeed)
      .Field("stencilMoveEndSpeed", &I::stencilMoveEndSpeed)
      .Field("slideSpeed", &I::slideSpeed)
      .Field("targetStencilDistance", &I::targetStencilDistance)
      .Field("sliderInteractionTime", &I::sliderInteractionTime)
      .Field("stencilUpDistance", &I::stencilUpDistance)
      .Field("fingerOffset", &I::fingerOffset)
      .Field("currentStencil", &I::currentStencil)
      .Field("isDropped", &I::isDropped)
      .Field("currentStencilObject", &I::currentStencilObject)
      .Field("endStencilPoint", &I::endStencilPoint)
      .Field("referance", &I::referance)
      .Field("destroyStencilContainer", &I::destroyStencilContainer)
      .Field("swipeStencil", &I::swipeStencil)
      .Field("currentSwipe", &I::currentSwipe)
      .Method("SwipeStencil", &I::SwipeStencil)
      .Method("MoveStencilToEndPoint", &I::MoveStencilToEndPoint);
}

void InteractionController::Awake() {
  instance = this;
}

void InteractionController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void InteractionController::Start() {}
void InteractionController::Update() {}
void InteractionController::SlideStencil() {}
Ref<Transform> InteractionController::GetClosestStencil() {
  return {};
}
void InteractionController::MoveStencil() {}
void InteractionController::DropStencil() {}
Routine InteractionController::MoveStencil(Ref<Transform>, Ref<Transform>, float, float) {
  co_return;
}
Routine InteractionController::MoveStencilStartPoint(Ref<Transform>) {
  co_return;
}
Routine InteractionController::ResetStencilContainer() {
  co_return;
}
void InteractionController::SwipeStencil() {}
void InteractionController::MoveStencilToEndPoint() {}
void InteractionController::Press() {}
bool InteractionController::Hold() {
  return true;
}
void InteractionController::Release() {}
void InteractionController::MakeCarriedCopy() {}
Routine InteractionController::CloseSwipedStencil(Ref<GameObject>) {
  co_return;
}

}  // namespace suntan::game
