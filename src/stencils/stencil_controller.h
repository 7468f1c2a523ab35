#pragma once

#include "flow/level_data.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan::game {

// Every stencil object carries this tag: a press on the strip or on a laid
// stencil finds it by the tag.
inline constexpr const char* kStencilTag = "Stencil";
// The laid stencils' container goes by this name, which tells a laid stencil
// from one on the strip.
inline constexpr const char* kLaidContainerName = "TargetStencilContainer";

// Ties a stencil object (strip copy or carried copy) to its Stencil record.
class StencilController : public Component {
 public:
  bool isStencilActive = false;
  Ref<GameObject> stencilMeshObj;  // carries the visible mesh renderer
  Stencil currentStencil;
  Ref<GameObject> shadow;
  // A strip stencil once laid: one design laid twice never answers a level,
  // so it is shown spent and lifts no more.
  bool isUsed = false;

  // The stencil's mesh receives and casts shadows exactly when `value` is set.
  void SetActiveShadow(bool value);
  // Greys the strip stencil and sets `isUsed`.
  void ShowUsed();
  // The moment a wrong stencil is laid: its mesh turns red and shakes.
  void ShowWrong();

  static void Bind(TypeBuilder<StencilController>& b) {
    SUNTAN_FIELD(b, isStencilActive);
    SUNTAN_FIELD(b, stencilMeshObj);
    SUNTAN_FIELD(b, currentStencil);
    SUNTAN_FIELD(b, shadow);
    SUNTAN_FIELD(b, isUsed);
    SUNTAN_METHOD(b, SetActiveShadow);
  }

 private:
  Routine Shake();
};

}  // namespace suntan::game
