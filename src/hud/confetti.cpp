/*
 * Plays one burst and then removes its own object. Starting the component starts a routine that
 * gives each child a random velocity and spin, then moves, turns and fades the pieces frame by
 * frame until the lifetime is over. The routine owns the piece list and lends it to the fading
 * step.
 */
#include "hud/confetti.h"

#include <glm/geometric.hpp>
#include <random>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"

namespace suntan::game {

void Confetti::Start() {
  StartRoutine(Burst());
}

std::vector<Confetti::Piece> Confetti::ScatterPieces() {
  // The same seed over the same children gives the same scatter.
  std::mt19937 random(static_cast<unsigned>(seed));
  const auto between = [&random](const float low, const float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  std::vector<Piece> pieces;
  for (Transform* child : transform().children()) {
    Piece piece;
    piece.transform = child;
    piece.velocity = Vec3(between(-spread, spread), between(0.4f, 1.0f) * upwardSpeed,
                          between(-0.3f, 0.3f) * spread);
    // z is at least 0.2, so the vector never has zero length and can be normalized.
    piece.spinAxis = glm::normalize(Vec3(between(-1, 1), between(-1, 1), between(0.2f, 1)));
    piece.spin = between(0.4f, 1.0f) * spinSpeed;
    MeshRenderer* renderer = child->gameObject().GetComponent<MeshRenderer>();
    Material* own = renderer ? renderer->material() : nullptr;
    if (own) {
      // With three colours the fourth piece takes colors[3 % 3], the first again.
      if (!colors.empty()) own->color = colors[pieces.size() % colors.size()];
      own->blend = BlendMode::Transparent;
      piece.color = own->color;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

void Confetti::Fade(const std::vector<Piece>& pieces, const float alpha) const {
  for (const Piece& piece : pieces) {
    if (!piece.transform) continue;
    MeshRenderer* renderer = piece.transform->gameObject().GetComponent<MeshRenderer>();
    // Scales the stored alpha; scaling the material's current one would compound every frame.
    if (Material* own = renderer ? renderer->material() : nullptr)
      own->color = Color(piece.color.r, piece.color.g, piece.color.b, piece.color.a * alpha);
  }
}

Routine Confetti::Burst() {
  std::vector<Piece> pieces = ScatterPieces();
  float age = 0;
  while (age < lifetime) {
    const float dt = time().deltaTime();
    age += dt;
    for (Piece& piece : pieces) {
      Transform* t = piece.transform.get();
      if (!t) continue;
      piece.velocity.y -= gravity * dt;
      // Held at 0, so a long frame stops the sideways motion instead of reversing it: drag 1.5
      // with dt 1 would give -0.5.
      const float keep = Clamp01(1 - drag * dt);
      piece.velocity.x *= keep;
      piece.velocity.z *= keep;
      t->SetLocalPosition(t->localPosition() + piece.velocity * dt);
      t->SetLocalRotation(AngleAxis(piece.spin * dt, piece.spinAxis) * t->localRotation());
    }
    const float fadeStart = lifetime * fadeFrom;
    // With lifetime 1.8 and fadeFrom 0.5 the fade starts at 0.9, and at age 1.35 alpha is 0.5. The
    // floor avoids dividing by zero when fadeFrom is 1.
    Fade(pieces, 1 - Clamp01((age - fadeStart) / std::max(lifetime - fadeStart, 1e-3f)));
    co_await NextFrame{};
  }
  runtime().Destroy(&gameObject());
}

}  // namespace suntan::game
