/*
 * Fades this object's material out and back in while the stencil puzzle state lasts. Starting
 * takes the material's present colour, or white without one, and launches a named routine;
 * stopping finds the routine by that name, so no handle is kept.
 */
#include "stencils/referance_controller.h"

#include "flow/level_now.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

namespace suntan::game {
namespace {

constexpr const char* kPulseName = "LerpColor";

}  // namespace

void ReferanceController::Awake() {
  instance = this;
}

void ReferanceController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

Material* ReferanceController::OwnMaterial() const {
  MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
  return renderer ? renderer->material() : nullptr;
}

void ReferanceController::StartColorChange() {
  const Material* material = OwnMaterial();
  const Color c = material ? material->color : Color::White();
  startColor = Color(c.r, c.g, c.b, startColorAlpha);
  endColor = Color(c.r, c.g, c.b, 0);
  StartRoutine(LerpColor(), kPulseName);
}

void ReferanceController::StopColorChange() {
  StopRoutines(kPulseName);
}

// The state is tested only between full pulses, so a pulse under way finishes both halves after
// the state changes.
Routine ReferanceController::LerpColor() {
  while (InState(GameStates::StencilPuzzle)) {
    for (float progress = 0; progress < 1;) {
      progress = ShowPulseStep(startColor, endColor, progress);
      co_await Seconds{smoothness};
    }
    for (float progress = 0; progress < 1;) {
      progress = ShowPulseStep(endColor, startColor, progress);
      co_await Seconds{smoothness};
    }
  }
}

// With smoothness 0.05 and duration 1, progress grows by 0.05 a step, about 20 steps per half.
// Smoothness must stay above 0, or progress never reaches 1.
float ReferanceController::ShowPulseStep(const Color from, const Color to, const float progress) {
  const float increment = smoothness / duration;
  currentColor = Lerp(from, to, progress);
  if (Material* material = OwnMaterial()) material->color = currentColor;
  return progress + increment;
}

}  // namespace suntan::game
