/*
 * Switches shadow casting and receiving together on the stencil's mesh renderer; without a mesh
 * object or renderer, nothing changes.
 */
#include "stencils/stencil_controller.h"

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

namespace suntan::game {

void StencilController::SetActiveShadow(const bool value) {
  if (!stencilMeshObj) return;
  if (MeshRenderer* renderer = stencilMeshObj->GetComponent<MeshRenderer>()) {
    renderer->receiveShadows = value;
    renderer->castShadows = value;
  }
}

}  // namespace suntan::game
