/*
 * Checks that UI components can be filled from JSON through the type registry and that the values
 * survive instantiation. The test builds a template panel with children, sets fields by name,
 * instantiates the panel and reads the values back from the copy. Bad values are collected as
 * errors in the context, so the test has to look at that list itself.
 */
#include <gtest/gtest.h>

#include "support/json_only_context.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_types.h"

namespace suntan {
namespace {

using testing::JsonOnly;

// Sets each field of `values` on `component` as the content loader would.
void ReadFields(const TypeRegistry& registry, Component& component, const json& values,
                JsonOnly& ctx) {
  const TypeInfo* type = registry.TypeOf(component);
  // A fatal assertion leaves only this helper, not the calling test. It is needed because type is
  // dereferenced below, and the same holds for field.
  ASSERT_NE(type, nullptr);
  for (const auto& [name, value] : values.items()) {
    // Looking fields up by name means that one missing from the registration fails with its type
    // and field name.
    const FieldInfo* field = type->FindField(name);
    ASSERT_NE(field, nullptr) << type->name << "." << name;
    ReadFieldValue(*field, &component, value, ctx);
  }
}

TEST(UiContent, EveryWidgetFieldCanBeAuthored) {
  TypeRegistry registry;
  RegisterUiTypes(registry);
  Runtime runtime;
  // The runtime gets a pointer, so the registry is declared before it and outlives it.
  runtime.set_registry(&registry);
  JsonOnly ctx(registry);

  GameObject& panel = runtime.CreateTemplateObject("Panel");
  auto* canvas = panel.AddComponent<Canvas>();
  ReadFields(registry, *canvas,
             json::parse(R"({"referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5,
                             "sortingOrder": 2})"),
             ctx);
  GameObject& fill = runtime.CreateTemplateObject("Fill", &panel.transform());
  auto* rect = fill.AddComponent<RectTransform>();
  ReadFields(registry, *rect,
             json::parse(R"({"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0, 0],
                             "anchoredPosition": [4, 8], "sizeDelta": [0, 30]})"),
             ctx);
  auto* image = fill.AddComponent<Image>();
  // The last two hex digits of the colour are its alpha: 80 is 128, which is why the copy is
  // expected to hold 128 / 255, about 0.502.
  ReadFields(registry, *image,
             json::parse(R"({"sprite": null, "color": "#ff000080", "fillAmount": 0.25,
                             "fillMethod": "Horizontal", "raycastTarget": false})"),
             ctx);
  GameObject& caption = runtime.CreateTemplateObject("Caption", &panel.transform());
  auto* label = caption.AddComponent<TextLabel>();
  ReadFields(registry, *label, json::parse(R"({"text": "1/3", "color": [0, 0, 0], "fontSize": 28,
                             "alignment": "MiddleCenter", "font": null, "wrap": false,
                             "lineSpacing": 1.2, "raycastTarget": true})"),
             ctx);
  auto* button = caption.AddComponent<Button>();
  ReadFields(registry, *button, json::parse(R"({"interactable": false, "onClick": []})"), ctx);
  // All the reads above share one context, so this single check covers every widget. The message
  // is evaluated only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();

  // The checks below read the copy and not the template, so a field that loads but is not carried
  // over by Instantiate fails as well.
  GameObject* copy = runtime.Instantiate(panel);
  ASSERT_NE(copy, nullptr);
  const auto* copiedCanvas = copy->GetComponent<Canvas>();
  EXPECT_EQ(copiedCanvas->referenceResolution, Vec2(1080, 1920));
  EXPECT_EQ(copiedCanvas->sortingOrder, 2);
  const auto* copiedRect =
      copy->transform().Find("Fill")->gameObject().GetComponent<RectTransform>();
  EXPECT_EQ(copiedRect->anchorMax, Vec2(1, 0));
  EXPECT_EQ(copiedRect->anchoredPosition, Vec2(4, 8));
  // The panel holds a single Image, TextLabel and Button among its children, so searching by type
  // finds the right one.
  const auto* copiedImage = copy->GetComponentInChildren<Image>();
  EXPECT_EQ(copiedImage->fillMethod, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(copiedImage->color.a, 128.0f / 255.0f);
  EXPECT_FALSE(copiedImage->raycastTarget);
  const auto* copiedLabel = copy->GetComponentInChildren<TextLabel>();
  EXPECT_EQ(copiedLabel->text, "1/3");
  EXPECT_EQ(copiedLabel->alignment, TextAlignment::MiddleCenter);
  EXPECT_FALSE(copiedLabel->wrap);
  EXPECT_TRUE(copiedLabel->raycastTarget);
  EXPECT_FALSE(copy->GetComponentInChildren<Button>()->interactable);

  // A fresh context starts with no errors, so the count of 1 belongs to this read alone.
  JsonOnly wrong(registry);
  ReadFields(registry, *image, json::parse(R"({"fillMethod": "Radial"})"), wrong);
  EXPECT_EQ(wrong.errors.size(), 1u) << "an unknown fill method is a load error";
}

}  // namespace
}  // namespace suntan
