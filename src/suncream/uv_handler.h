#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/render/texture.h"

namespace suntan::game {

// Measures the cream on the character's painted mesh and reveals the tan.
class UVHandler : public Component {
 public:
  bool isSkinnedMesh = true;
  std::vector<Vec2> uvCoords;
  int toleranceUVCoord = 0;
  int remainedUV = 0;
  std::shared_ptr<Texture> myTexture2D;
  Color initialColor = Color::White();
  bool painted = false;
  int startedUVCount = 0;
  Color targetColor = Color::White();

  static void Bind(TypeBuilder<UVHandler>& b) {
    SUNTAN_FIELD(b, isSkinnedMesh);
    SUNTAN_FIELD(b, toleranceUVCoord);
    SUNTAN_FIELD(b, targetColor);
  }
};

}  // namespace suntan::game
