#include "platform/paint/gradual_fade.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/paint/paintable_texture.h"

namespace suntan {
namespace {

// Frame times that add up to fadeTime may fall a hair short of it in floating
// point; a hundredth of a step more keeps the last step from being lost.
constexpr double kStepSlack = 0.01;

}  // namespace

void GradualFade::Update() {
  PaintableTexture* paintable = gameObject().GetComponent<PaintableTexture>();
  if (!paintable) return;
  const double deltaTime = time().deltaTime();
  if (deltaTime <= 0) return;
  progress_ += fadeTime > 0 ? 255.0 * deltaTime / fadeTime : 255.0;
  const int step = static_cast<int>(std::min(255.0, std::floor(progress_ + kStepSlack)));
  progress_ = std::clamp(progress_ - step, 0.0, 255.0);
  if (step > 0) paintable->FadeTowardsUnpainted(step);
}

}  // namespace suntan
