#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace suntan::game {

// A burst of coloured pieces: every child of this object is flung out, falls,
// spins and fades, and after `lifetime` seconds the whole burst destroys
// itself.
class Confetti : public Component {
 public:
  float lifetime = 1.8f;
  float spread = 1.4f;       // sideways speed, world units a second
  float upwardSpeed = 1.6f;  // initial rise, world units a second
  float gravity = 4.0f;
  std::vector<Color> colors;  // given to the pieces in turn
  int seed = 1;

  void Start() override;

 private:
  Routine Burst();
};

}  // namespace suntan::game
