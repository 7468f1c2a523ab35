#pragma once

#include "flow/level_now.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

// On the laid-stencil container: switches the laid stencils' colliders and
// scores how well the correct ones were creamed.
class TargetStencilContainerController : public Component, public LaidStencils {
 public:
  static inline Ref<TargetStencilContainerController> instance;

  void Awake() override;
  void OnDestroy() override;

  void SetActiveStencilCollider(bool value) override;
  float ControlTargetStencil() override;

  static void Bind(TypeBuilder<TargetStencilContainerController>& b) {
    SUNTAN_METHOD(b, SetActiveStencilCollider);
    SUNTAN_METHOD(b, ControlTargetStencil);
  }
};

}  // namespace suntan::game
