/*
 * Shows a stencil's state on its mesh: shadows on or off, grey once used, red with a short shake
 * when wrong. Without a mesh object the visuals are skipped, though the used flag is still set.
 */
#include "stencils/stencil_controller.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace suntan::game {
namespace {

const Color kUsedColor(0.55f, 0.55f, 0.58f, 1);
const Color kWrongColor(0.93f, 0.22f, 0.2f, 1);
constexpr float kShakeSeconds = 0.45f;
constexpr float kShakeCycles = 4;
constexpr float kShakeAmplitude = 0.025f;  // in the mesh's parent units

void Tint(GameObject* mesh, const Color color) {
  if (!mesh) return;
  for (MeshRenderer* renderer : mesh->GetComponentsInChildren<MeshRenderer>(true))
    if (Material* material = renderer->material()) material->color = color;
}

}  // namespace

void StencilController::SetActiveShadow(const bool value) {
  if (!stencilMeshObj) return;
  if (MeshRenderer* renderer = stencilMeshObj->GetComponent<MeshRenderer>()) {
    renderer->receiveShadows = value;
    renderer->castShadows = value;
  }
}

void StencilController::ShowUsed() {
  isUsed = true;
  Tint(stencilMeshObj.get(), kUsedColor);
}

void StencilController::ShowWrong() {
  Tint(stencilMeshObj.get(), kWrongColor);
  if (stencilMeshObj) StartRoutine(Shake());
}

// The mesh shakes inside its stencil, so the glide that moves the stencil
// itself goes on undisturbed.
Routine StencilController::Shake() {
  const Ref<GameObject> mesh = stencilMeshObj;
  const Vec3 rest = mesh->transform().localPosition();
  for (float t = 0; t < kShakeSeconds; t += time().deltaTime()) {
    // The swing shrinks linearly to nothing. A sixteenth of the way in, at about 0.028 s, the sine
    // is 1 and the fade 0.94, so the mesh sits about 0.023 to the side.
    const float fade = 1 - t / kShakeSeconds;
    const float x = std::sin(t / kShakeSeconds * kShakeCycles * 2 * 3.14159265f) * fade;
    mesh->transform().SetLocalPosition(rest + Vec3(x * kShakeAmplitude, 0, 0));
    co_await NextFrame{};
    // The mesh may be gone after the wait, so it is tested before being touched again.
    if (!mesh) co_return;
  }
  // The loop can end on a small leftover offset, so the exact rest position is put back.
  mesh->transform().SetLocalPosition(rest);
}

}  // namespace suntan::game
