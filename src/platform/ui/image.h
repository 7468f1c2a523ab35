#pragma once

#include <memory>

#include "platform/core/named_enum.h"
#include "platform/core/registry.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace suntan {

#define SUNTAN_FILL_METHODS(X) X(None) X(Horizontal)
SUNTAN_NAMED_ENUM(FillMethod, SUNTAN_FILL_METHODS)

// A picture (or a plain colour without one) stretched over the element's
// rect, tinted by `color`. With the horizontal fill only the left
// `fillAmount` of it shows, the picture cut, not squeezed.
class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  float fillAmount = 1.0f;  // 0..1
  FillMethod fillMethod = FillMethod::None;

  void SetSprite(std::shared_ptr<Sprite> picture) { sprite = std::move(picture); }
  void set_fillAmount(const float amount) { fillAmount = Clamp01(amount); }
  // The share that is drawn: fillAmount held to 0..1 with the fill, else 1.
  float shownFraction() const;

  static void Bind(TypeBuilder<Image>& b) {
    SUNTAN_FIELD(b, sprite);
    SUNTAN_FIELD(b, color);
    SUNTAN_FIELD(b, fillAmount);
    SUNTAN_FIELD(b, fillMethod);
    SUNTAN_FIELD(b, raycastTarget);
    b.Method("SetFillAmount", &Image::set_fillAmount);
    b.Method("SetColor", ValueKind::Color,
             [](Image& image, const Value& v) { image.color = std::get<Color>(v); });
  }
};

}  // namespace suntan
