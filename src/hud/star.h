#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace suntan::game {

// One rating star of the finish panel: a UI image whose first child is what
// its pop shows.
class Star : public Component {
 public:
  bool animDone = false;
  Color starColor = Color::White();
};

}  // namespace suntan::game
