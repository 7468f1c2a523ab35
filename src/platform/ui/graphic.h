#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace suntan {

// Something a canvas draws in its element's rect. A graphic that is a ray
// cast target takes presses: the topmost one under the pointer goes to the
// button on its object or the nearest parent, and hides whatever is below.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

 protected:
  Graphic() = default;
};

}  // namespace suntan
