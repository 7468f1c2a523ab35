#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace suntan {

// A press and a release on the button's element (on a graphic of its object
// or of a child) click it: `onClick` runs if the button is interactable then.
// The runtime's pointer still sees the press.
class Button : public Component {
 public:
  CallbackList<> onClick;
  bool interactable = true;

  void OnEnable() override;

  static void Bind(TypeBuilder<Button>& b) {
    SUNTAN_FIELD(b, onClick);
    SUNTAN_FIELD(b, interactable);
  }
};

}  // namespace suntan
