#include "platform/ui/ui_types.h"

#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan {

void RegisterUiTypes(TypeRegistry& registry) {
  registry.Enum<FillMethod>("FillMethod",
                            {{"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal}});
  registry.Enum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                                 {"UpperCenter", TextAlignment::UpperCenter},
                                                 {"UpperRight", TextAlignment::UpperRight},
                                                 {"MiddleLeft", TextAlignment::MiddleLeft},
                                                 {"MiddleCenter", TextAlignment::MiddleCenter},
                                                 {"MiddleRight", TextAlignment::MiddleRight},
                                                 {"LowerLeft", TextAlignment::LowerLeft},
                                                 {"LowerCenter", TextAlignment::LowerCenter},
                                                 {"LowerRight", TextAlignment::LowerRight}});
  registry.Component<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);
  registry.Component<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("pivot", &RectTransform::pivot);
  registry.Component<Image>("Image")
      .Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillMethod", &Image::fillMethod)
      .Field("raycastTarget", &Image::raycastTarget)
      .Method("SetFillAmount", &Image::set_fillAmount)
      .Method("SetColor", ValueKind::Color,
              [](Image& image, const Value& v) { image.color = std::get<Color>(v); });
  registry.Component<TextLabel>("TextLabel")
      .Field("text", &TextLabel::text)
      .Field("color", &TextLabel::color)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("alignment", &TextLabel::alignment)
      .Field("font", &TextLabel::font)
      .Field("wrap", &TextLabel::wrap)
      .Field("lineSpacing", &TextLabel::lineSpacing)
      .Field("raycastTarget", &TextLabel::raycastTarget)
      .Method("SetText", ValueKind::String,
              [](TextLabel& label, const Value& v) { label.text = std::get<std::string>(v); })
      .Method("SetColor", ValueKind::Color,
              [](TextLabel& label, const Value& v) { label.color = std::get<Color>(v); });
  registry.Component<Button>("Button")
      .Field("onClick", &Button::onClick)
      .Field("interactable", &Button::interactable);
}

}  // namespace suntan
