#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan::game {

// One rating star of the finish panel: a UI image whose first child is what
// its pop shows.
class Star : public Component {
 public:
  bool animDone = false;
  Color starColor = Color::White();

  // Pops the star once: it grows by 0.3 and eases back, showing child 0.
  void StarAnim();
  // Makes the star white and ready to pop again; offered to authored controls.
  void Reset();

  static void Bind(TypeBuilder<Star>& b) {
    SUNTAN_FIELD(b, animDone);
    SUNTAN_FIELD(b, starColor);
  }

 private:
  Routine StarAnimCo();
};

}  // namespace suntan::game
