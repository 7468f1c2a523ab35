#include "suncream/registration.h"

#include "suncream/uv_handler.h"

namespace suntan::game {

void RegisterSuncreamTypes(TypeRegistry& registry) {
  registry.Component<UVHandler>("UVHandler")
      .Field("isSkinnedMesh", &UVHandler::isSkinnedMesh)
      .Field("toleranceUVCoord", &UVHandler::toleranceUVCoord)
      .Field("targetColor", &UVHandler::targetColor);
}

}  // namespace suntan::game
