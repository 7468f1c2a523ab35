#include "stencils/registration.h"

#include "stencils/stencil_controller.h"

namespace suntan::game {

void RegisterStencilTypes(TypeRegistry& registry) {
  using S = StencilController;
  registry.Component<S>("StencilController")
      .Field("isStencilActive", &S::isStencilActive)
      .Field("stencilMeshObj", &S::stencilMeshObj)
      .Field("currentStencil", &S::currentStencil)
      .Field("shadow", &S::shadow)
      .Method("SetActiveShadow", &S::SetActiveShadow);
}

}  // namespace suntan::game
