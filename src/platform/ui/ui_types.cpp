/*
 * Registers the UI's two enumerations and five component types with the type registry, each
 * component under its own name; no component is created here.
 */
#include "platform/ui/ui_types.h"

#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan {

void RegisterUiTypes(TypeRegistry& registry) {
  registry.Enum<FillMethod>();
  registry.Enum<TextAlignment>();
  registry.Add<Canvas>("Canvas");
  registry.Add<RectTransform>("RectTransform");
  registry.Add<Image>("Image");
  registry.Add<TextLabel>("TextLabel");
  registry.Add<Button>("Button");
}

}  // namespace suntan
