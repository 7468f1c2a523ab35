#pragma once

#include "flow/level_data.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

// Ties a stencil object (strip copy or carried copy) to its Stencil record.
class StencilController : public Component {
 public:
  bool isStencilActive = false;
  Ref<GameObject> stencilMeshObj;  // carries the visible mesh renderer
  Stencil currentStencil;
  Ref<GameObject> shadow;

  // The stencil's mesh receives and casts shadows exactly when `value` is set.
  void SetActiveShadow(bool value);

  static void Bind(TypeBuilder<StencilController>& b) {
    SUNTAN_FIELD(b, isStencilActive);
    SUNTAN_FIELD(b, stencilMeshObj);
    SUNTAN_FIELD(b, currentStencil);
    SUNTAN_FIELD(b, shadow);
    SUNTAN_METHOD(b, SetActiveShadow);
  }
};

}  // namespace suntan::game
