#pragma once

#include <memory>
#include <string>

#include "platform/render/font.h"
#include "platform/ui/graphic.h"

namespace suntan {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A line or a few lines of text in the element's rect. Without a font of its
// own it uses the UI's default font (SetDefaultFont). Not a ray cast target
// unless asked, so labels over buttons never swallow presses.
class TextLabel : public Graphic {
 public:
  TextLabel() { raycastTarget = false; }

  std::string text;
  float fontSize = 36.0f;  // canvas units
  TextAlignment alignment = TextAlignment::UpperLeft;
  std::shared_ptr<Font> font;
  bool wrap = true;  // break lines at the rect's width
  float lineSpacing = 1.0f;
};

}  // namespace suntan
