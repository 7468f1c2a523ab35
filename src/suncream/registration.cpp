/*
 * Enters the sun-cream components in the type registry: each is registered under a string name,
 * and its own Bind then fills in the returned builder.
 */
#include "suncream/registration.h"

#include "suncream/drag_handler.h"
#include "suncream/uv_handler.h"

namespace suntan::game {

void RegisterSuncreamTypes(TypeRegistry& registry) {
  auto uv = registry.Component<UVHandler>("UVHandler");
  UVHandler::Bind(uv);
  auto drag = registry.Component<DragHandler>("DragHandler");
  DragHandler::Bind(drag);
  auto particle = registry.Component<ParticleController>("ParticleController");
  ParticleController::Bind(particle);
}

}  // namespace suntan::game
