#include "hud/star.h"

namespace suntan::game {

void Star::StarAnim() {}

void Star::Reset() {}

Routine Star::StarAnimCo() {
  co_return;
}

}  // namespace suntan::game
