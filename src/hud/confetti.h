#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan {
class Transform;
}

namespace suntan::game {

// A burst of coloured pieces: every child of this object is flung out, falls,
// spins and fades, and once `lifetime` is over the whole burst destroys
// itself.
class Confetti : public Component {
 public:
  float lifetime = 1.8f;
  float fadeFrom = 0.5f;  // share of the lifetime after which the pieces fade out
  float spread = 1.2f;    // greatest sideways speed, world units a second
  float upwardSpeed = 1.5f;
  float gravity = 3.5f;
  float drag = 1.5f;          // share of the sideways speed lost each second
  float spinSpeed = 540;      // greatest spin, degrees a second
  std::vector<Color> colors;  // the pieces take them in turn; their own colour when empty
  int seed = 1;

  void Start() override;

  static void Bind(TypeBuilder<Confetti>& b) {
    SUNTAN_FIELD(b, lifetime);
    SUNTAN_FIELD(b, fadeFrom);
    SUNTAN_FIELD(b, spread);
    SUNTAN_FIELD(b, upwardSpeed);
    SUNTAN_FIELD(b, gravity);
    SUNTAN_FIELD(b, drag);
    SUNTAN_FIELD(b, spinSpeed);
    SUNTAN_FIELD(b, colors);
    SUNTAN_FIELD(b, seed);
  }

 private:
  struct Piece {
    Ref<Transform> transform;
    Vec3 velocity{0};
    Vec3 spinAxis{0, 0, 1};
    float spin = 0;
    Color color;
  };

  std::vector<Piece> ScatterPieces();
  void Fade(const std::vector<Piece>& pieces, float alpha) const;
  Routine Burst();
};

}  // namespace suntan::game
