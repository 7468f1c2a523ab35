/*
 * Moves scene objects to reference poses with one coroutine per handle slot, and spins objects
 * that carry Rotate. MoveObject stops the slot's running move before starting the next, so two
 * moves never pull at the same object as long as callers keep one slot per object.
 */
#include "flow/camera_controller.h"

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/runtime.h"

namespace suntan::game {

void CameraController::Awake() {
  instance = this;
}

void CameraController::OnDestroy() {
  // Cleared only by its current holder, so a late destroy cannot wipe out a newer instance.
  if (instance == this) instance = nullptr;
}

void CameraController::MoveObject(Ref<GameObject> movingObj, Ref<Transform> targetPoint,
                                  RoutineHandle& handleSlot, const float moveTime,
                                  const float waitTime) {
  if (handleSlot.running()) StopRoutine(handleSlot);
  handleSlot =
      StartRoutine(_MoveObject(std::move(movingObj), std::move(targetPoint), moveTime, waitTime));
}

Routine CameraController::_MoveObject(const Ref<GameObject> movingObj,
                                      const Ref<Transform> targetPoint, const float moveTime,
                                      const float waitTime) {
  co_await Seconds{waitTime};
  const double start = time().timeAsDouble();
  // A moveTime of 0 skips the loop, and with it the division, and goes straight to the final pose.
  while (movingObj && targetPoint && time().timeAsDouble() < start + moveTime) {
    Transform& moving = movingObj->transform();
    const float t = static_cast<float>((time().timeAsDouble() - start) / moveTime);
    // Blends from the current pose, not the starting one, so the move runs ahead of linear. From 8
    // units away, frames at t = 0, 0.25, 0.5 and 0.75 leave 8, 6, 3 and 0.75.
    moving.SetLocalPosition(Lerp(moving.localPosition(), targetPoint->localPosition(), t));
    moving.SetLocalRotation(Slerp(moving.localRotation(), targetPoint->localRotation(), t));
    co_await NextFrame{};
  }
  if (!movingObj || !targetPoint) co_return;
  // The last frame falls short of t = 1, so the exact pose is set here.
  movingObj->transform().SetLocalPosition(targetPoint->localPosition());
  movingObj->transform().SetLocalRotation(targetPoint->localRotation());
}

void Rotate::Start() {
  angle = transform().eulerAngles();
}

void Rotate::Update() {
  angle.y += time().deltaTime() * 100.0f;
  transform().SetEulerAngles(angle);
}

}  // namespace suntan::game
