/*
 * Clamps the fill when read, since fillAmount can be assigned directly.
 */
#include "platform/ui/image.h"

namespace suntan {

float Image::shownFraction() const {
  return fillMethod == FillMethod::Horizontal ? Clamp01(fillAmount) : 1.0f;
}

}  // namespace suntan
