#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace suntan {

class Runtime;

// The sun: a directional light shining along its object's +Z, and the
// ambient light of the scene it stands in. The first enabled one lights the
// scene.
class Light : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;
  Color ambientColor{0.4f, 0.4f, 0.4f, 1.0f};

  Vec3 direction() const;  // the way the light travels, unit length
  static Light* sun(Runtime& runtime);

  void OnEnable() final;
  void OnDisable() final;

  static void Bind(TypeBuilder<Light>& b) {
    SUNTAN_FIELD(b, color);
    SUNTAN_FIELD(b, intensity);
    SUNTAN_FIELD(b, ambientColor);
  }
};

}  // namespace suntan
