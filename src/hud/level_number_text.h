#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/text_label.h"

namespace suntan::game {

// Shows "Level N" in play, N the number the finish page and the analytics
// give the level, on a label of its own object.
class LevelNumberText : public Component {
 public:
  void Start() override;

  static void Bind(TypeBuilder<LevelNumberText>&) {}
};

}  // namespace suntan::game
