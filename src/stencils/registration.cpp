/*
 * Makes the stencil components known to the registry by name. Each type is registered first,
 * because its Bind then fills in the builder that registration returns. The stencil content checks
 * are added last, through the same registry.
 */
#include "stencils/registration.h"

#include "stencils/content_checks.h"
#include "stencils/interaction_controller.h"
#include "stencils/referance_controller.h"
#include "stencils/stencil_controller.h"
#include "stencils/target_stencil_container_controller.h"

namespace suntan::game {

void RegisterStencilTypes(TypeRegistry& registry) {
  auto stencil = registry.Component<StencilController>("StencilController");
  StencilController::Bind(stencil);
  auto interaction = registry.Component<InteractionController>("InteractionController");
  InteractionController::Bind(interaction);
  auto container =
      registry.Component<TargetStencilContainerController>("TargetStencilContainerController");
  TargetStencilContainerController::Bind(container);
  auto referance = registry.Component<ReferanceController>("ReferanceController");
  ReferanceController::Bind(referance);
  AddStencilContentChecks(registry);
}

}  // namespace suntan::game
