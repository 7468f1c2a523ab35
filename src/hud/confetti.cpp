#include "hud/confetti.h"

namespace suntan::game {

void Confetti::Start() {}

Routine Confetti::Burst() {
  co_return;
}

}  // namespace suntan::game
