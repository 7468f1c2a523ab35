#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

// On the laid-stencil container: switches the laid stencils' colliders and
// scores how well the correct ones were creamed.
class TargetStencilContainerController : public Component {
 public:
  static inline Ref<TargetStencilContainerController> instance;

  void Awake() override;
  void OnDestroy() override;

  void SetActiveStencilCollider(bool value);
  // The mean over every laid stencil of its creamed share (0 for a wrong or a
  // repeated stencil), 0..1; 0 with none laid.
  float ControlTargetStencil();

  static void Bind(TypeBuilder<TargetStencilContainerController>& b) {
    SUNTAN_METHOD(b, SetActiveStencilCollider);
    SUNTAN_METHOD(b, ControlTargetStencil);
  }
};

}  // namespace suntan::game
