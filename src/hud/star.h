#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace suntan::game {

// One rating star of the finish panel: a UI image whose first child is what
// its pop shows.
class Star : public Component {
 public:
  bool animDone = false;
  Color starColor = Color::White();

  static void Bind(TypeBuilder<Star>& b) {
    SUNTAN_FIELD(b, animDone);
    SUNTAN_FIELD(b, starColor);
  }
};

}  // namespace suntan::game
