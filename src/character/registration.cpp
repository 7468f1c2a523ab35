#include "character/registration.h"

#include "character/character_controller.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "suncream/uv_handler.h"

namespace suntan::game {

void RegisterCharacterTypes(TypeRegistry& registry) {
  using C = CharacterController;
  registry.Component<C>("CharacterController")
      .Field("body", &C::body)
      .Field("uVHandler", &C::uVHandler)
      .Field("swimSuitBlendTime", &C::swimSuitBlendTime)
      .Field("swimSuitSpeed", &C::swimSuitSpeed)
      .Field("gameSwimSuit", &C::gameSwimSuit)
      .Field("finishSwimSuit", &C::finishSwimSuit)
      .Field("hairRender", &C::hairRender)
      .Field("swimSuitMeshRenderer", &C::swimSuitMeshRenderer)
      .Field("finishSwimSuitRender", &C::finishSwimSuitRender)
      .Method("StartGameMale", &C::StartGameMale);
}

}  // namespace suntan::game
