#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/ui/rect_transform.h"

namespace suntan {

class Runtime;

// A screen overlay: the UI elements below it are laid out in canvas units and
// drawn over the scene. A canvas unit is a pixel of the reference screen; on
// another screen every unit is scaled by
//   2 ^ lerp(log2(width / reference width), log2(height / reference height), matchWidthOrHeight)
// so 0 keeps the width in proportion and 1 the height. A root canvas covers
// the whole screen whatever its own Transform says. A canvas inside another
// canvas is an ordinary element of it, and hides its part when switched off.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{540.0f, 960.0f};
  float matchWidthOrHeight = 0.0f;
  int sortingOrder = 0;  // higher draws later, over lower

  float scaleFactor() const;
  Vec2 size() const;  // the screen in canvas units
  // Not inside another canvas.
  bool isRootCanvas() const;
  // The screen as a frame: origin at the centre, canvas units.
  UiFrame frame() const;

  void OnEnable() final;
  void OnDisable() final;

  static void Bind(TypeBuilder<Canvas>& b) {
    SUNTAN_FIELD(b, referenceResolution);
    SUNTAN_FIELD(b, matchWidthOrHeight);
    SUNTAN_FIELD(b, sortingOrder);
  }
};

// The scale factor for a screen of `screen` pixels.
float CanvasScaleFactor(const Vec2& screen, const Vec2& reference, float matchWidthOrHeight);

}  // namespace suntan
