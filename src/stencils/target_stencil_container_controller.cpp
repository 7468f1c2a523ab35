/*
 * Scores the stencils laid under this container and switches their colliders. On waking it
 * registers itself as the laid stencils, and it withdraws when destroyed. The score checks each
 * child's own record against the current level's stencil list.
 */
#include "stencils/target_stencil_container_controller.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "stencils/stencil_controller.h"

namespace suntan::game {

void TargetStencilContainerController::Awake() {
  instance = this;
  RegisterLaidStencils(this, this);
}

void TargetStencilContainerController::OnDestroy() {
  if (instance == this) instance = nullptr;
  UnregisterLaidStencils(this);
}

void TargetStencilContainerController::SetActiveStencilCollider(const bool value) {
  for (Transform* child : transform().children()) {
    if (auto* collider = child->gameObject().GetComponent<BoxCollider>())
      collider->set_enabled(value);
  }
}

float TargetStencilContainerController::ControlTargetStencil() {
  const Level* level = CurrentLevelRecord();
  // Without a level record the list is empty, so a painted correct stencil meets the warning below
  // and scores nothing.
  std::vector<int> counted(level ? level->stencils.size() : 0, 0);
  const int childCount = transform().childCount();
  float sum = 0;
  for (int i = 0; i < childCount; ++i) {
    const auto* laid = transform().GetChild(i)->gameObject().GetComponent<StencilController>();
    if (!laid) continue;
    const Stencil& rec = laid->currentStencil;
    if (!rec.isCorrectStencil || rec.paintedUVCount == 0) continue;
    if (rec.id < 0 || rec.id >= static_cast<int>(counted.size())) {
      Log::Warning("TargetStencilContainerController: laid stencil id " + std::to_string(rec.id) +
                   " is outside the level's " + std::to_string(counted.size()) +
                   " stencils; it scores nothing");
      continue;
    }
    // A second painted copy of one design adds nothing, yet still counts in the divisor.
    if (counted[rec.id] == 1) continue;
    counted[rec.id] = 1;
    sum += std::min(rec.paintedUVCount / rec.paintableUVCount, 1.0f);
  }
  // Wrong or bare stencils pull the score down: children painted 80 of 100, 120 of 100 (capped at
  // 1) and one wrong give 1.8 / 3 = 0.6.
  return childCount > 0 ? sum / static_cast<float>(childCount) : 0.0f;
}

}  // namespace suntan::game
