#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace suntan {

// While enabled, moves every texel of the PaintableTexture on the same object
// back towards the unpainted texture, at a steady rate that brings paint of
// any strength to the exact unpainted colour within `fadeTime` seconds.
class GradualFade : public Component {
 public:
  float fadeTime = 1.5f;

  void OnEnable() override { progress_ = 0; }
  void Update() override;

  static void Bind(TypeBuilder<GradualFade>& b) { SUNTAN_FIELD(b, fadeTime); }

 private:
  double progress_ = 0;  // of the 0..255 range, not yet taken as whole steps
};

}  // namespace suntan
