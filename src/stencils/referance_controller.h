#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan {
struct Material;
}

namespace suntan::game {

// Pulses the alpha of the drop highlight while a stencil is carried.
class ReferanceController : public Component {
 public:
  static inline Ref<ReferanceController> instance;

  float duration = 1;
  float smoothness = 0.05f;
  float startColorAlpha = 1;
  Color currentColor = Color::White();
  Color startColor = Color::White();
  Color endColor = Color::White();

  void Awake() override;
  void OnDestroy() override;

  void StartColorChange();
  void StopColorChange();

  static void Bind(TypeBuilder<ReferanceController>& b) {
    using R = ReferanceController;
    b.Field("duration", &R::duration)
        .Field("smoothness", &R::smoothness)
        .Field("startColorAlpha", &R::startColorAlpha)
        .Field("currentColor", &R::currentColor)
        .Method("StartColorChange", &R::StartColorChange)
        .Method("StopColorChange", &R::StopColorChange);
  }

 private:
  Routine LerpColor();
  // Shows the colour at `progress` from `from` to `to`; the next progress.
  float ShowPulseStep(Color from, Color to, float progress);
  Material* OwnMaterial() const;
};

}  // namespace suntan::game
