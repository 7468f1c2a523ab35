#pragma once

#include <memory>
#include <string>

#include "platform/core/named_enum.h"
#include "platform/core/registry.h"
#include "platform/render/font.h"
#include "platform/ui/graphic.h"

namespace suntan {

// clang-format off
#define SUNTAN_TEXT_ALIGNMENTS(X)                   \
  X(UpperLeft) X(UpperCenter) X(UpperRight)         \
  X(MiddleLeft) X(MiddleCenter) X(MiddleRight)      \
  X(LowerLeft) X(LowerCenter) X(LowerRight)
// clang-format on
SUNTAN_NAMED_ENUM(TextAlignment, SUNTAN_TEXT_ALIGNMENTS)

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

  static void Bind(TypeBuilder<TextLabel>& b) {
    SUNTAN_FIELD(b, text);
    SUNTAN_FIELD(b, color);
    SUNTAN_FIELD(b, fontSize);
    SUNTAN_FIELD(b, alignment);
    SUNTAN_FIELD(b, font);
    SUNTAN_FIELD(b, wrap);
    SUNTAN_FIELD(b, lineSpacing);
    SUNTAN_FIELD(b, raycastTarget);
    b.Method("SetText", ValueKind::String,
             [](TextLabel& label, const Value& v) { label.text = std::get<std::string>(v); });
    b.Method("SetColor", ValueKind::Color,
             [](TextLabel& label, const Value& v) { label.color = std::get<Color>(v); });
  }
};

}  // namespace suntan
