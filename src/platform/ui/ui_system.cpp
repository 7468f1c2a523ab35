/*
 * Draws the UI and delivers clicks to buttons. InstallUi hooks both into a runtime: AppendUiDraws
 * adds to the draw lists, and HandlePointer runs in a frame hook. Both rest on
 * ForEachDrawnGraphic, which sorts the root canvases and walks their trees in drawing order, so
 * what is hit agrees with what is drawn on top. UiState, one per runtime, carries the pressed
 * button from press to release and holds the default font.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/render/enabled_components.h"
#include "platform/render/scene_draw.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace suntan {
namespace {

// Per runtime: the press a button is waiting on, and the default font.
struct UiState {
  bool installed = false;
  Ref<Button> pressed;
  std::shared_ptr<Font> defaultFont;
};

// Made on first use, so the default font can be set before InstallUi has run.
UiState& StateOf(Runtime& runtime) {
  if (auto* state = runtime.service<UiState>()) return *state;
  auto made = std::make_shared<UiState>();
  runtime.SetService(made);
  return *made;
}

// Where the element sits in the scene tree: the root's creation rank, then
// the sibling index at each level down.
std::vector<int> HierarchyKey(const GameObject& object, const std::vector<GameObject*>& roots) {
  std::vector<int> key;
  const Transform* t = &object.transform();
  for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
  const auto root = std::find(roots.begin(), roots.end(), &t->gameObject());
  // The child with sibling index 2 under the root at position 1 gets {1, 2}. The walk collects
  // indices from the object upwards, hence the reverse.
  key.push_back(static_cast<int>(root - roots.begin()));
  std::reverse(key.begin(), key.end());
  return key;
}

std::vector<Canvas*> RootCanvasesInOrder(Runtime& runtime) {
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : EnabledComponents<Canvas>::In(runtime))
    if (canvas->isRootCanvas()) canvases.push_back(canvas);
  if (canvases.size() < 2) return canvases;
  const std::vector<GameObject*> roots = runtime.roots();
  std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
  for (Canvas* canvas : canvases)
    keyed.emplace_back(canvas, HierarchyKey(canvas->gameObject(), roots));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first->sortingOrder != b.first->sortingOrder)
      return a.first->sortingOrder < b.first->sortingOrder;
    // Vectors compare element by element, and a prefix comes first: {1} sorts before {1, 2}, which
    // sorts before {2}.
    return a.second < b.second;
  });
  for (size_t i = 0; i < keyed.size(); ++i) canvases[i] = keyed[i].first;
  return canvases;
}

void Visit(GameObject& object, const UiFrame& frame,
           const std::function<void(Graphic&, const UiFrame&)>& visit) {
  for (const auto& component : object.components()) {
    auto* graphic = dynamic_cast<Graphic*>(component.get());
    if (graphic && graphic->enabled()) visit(*graphic, frame);
  }
  // By index: a visitor may not change the tree, but stay safe if one does.
  for (int i = 0; i < object.transform().childCount(); ++i) {
    GameObject& child = object.transform().GetChild(i)->gameObject();
    if (!child.activeInHierarchy()) continue;
    // A disabled nested canvas hides its whole subtree; an enabled one is drawn in place, without
    // regard to its sorting order.
    if (const Canvas* nested = child.GetComponent<Canvas>(); nested && !nested->enabled()) continue;
    Visit(child, ChildUiFrame(child, frame), visit);
  }
}

// Screen pixels to framebuffer pixels.
struct PixelMap {
  Vec2 scale{1.0f};
  Vec2 Point(const Vec2& p) const { return p * scale; }
};

struct Placement {
  ScreenRect rect;  // unturned, framebuffer pixels
  float rotation = 0.0f;
  float unitsToPixels = 1.0f;  // vertical
};

// Splits the frame into an upright rectangle and a turn about the pivot. An element of 100 by 50
// with a centred pivot at pixel (400, 300) and a scale of 2 gives the rect (300, 250, 200, 100),
// whatever its rotation.
Placement Place(const UiFrame& frame, const PixelMap& pixels) {
  const Vec2 pivot = pixels.Point(frame.ToScreen(Vec2(0.0f)));
  const Vec2 axisX = pixels.Point(Vec2(frame.toScreen[0]));
  const Vec2 axisY = pixels.Point(Vec2(frame.toScreen[1]));
  const float scaleX = glm::length(axisX);
  const float scaleY = glm::length(axisY);
  const Vec2 size = frame.size * Vec2(scaleX, scaleY);
  Placement placement;
  placement.rect = {pivot.x - frame.pivot.x * size.x, pivot.y - frame.pivot.y * size.y, size.x,
                    size.y};
  // A squashed x axis has no direction, so the angle falls back to 0.
  placement.rotation = scaleX > 0.0f ? std::atan2(axisX.y, axisX.x) * kRad2Deg : 0.0f;
  placement.unitsToPixels = scaleY;
  return placement;
}

UiImage ImageDraw(const Image& image, const Placement& placement, const UiFrame& frame) {
  UiImage draw;
  draw.rect = placement.rect;
  draw.rotation = placement.rotation;
  draw.pivot = frame.pivot;
  draw.color = image.color;
  draw.fillAmount = image.shownFraction();
  if (image.sprite && image.sprite->texture) {
    draw.texture = image.sprite->texture;
    const Vec4 uv = image.sprite->uvRect();
    draw.uv = {uv.x, uv.y, uv.z, uv.w};
  }
  return draw;
}

TextAlign HorizontalOf(const TextAlignment alignment) {
  // Relies on TextAlignment listing its values in rows of three, left to right and top to bottom:
  // MiddleRight is 5, so 5 % 3 = 2 gives Right here and 5 / 3 = 1 gives Middle in VerticalOf.
  switch (static_cast<int>(alignment) % 3) {
    case 0:
      return TextAlign::Left;
    case 1:
      return TextAlign::Center;
    default:
      return TextAlign::Right;
  }
}

TextVerticalAlign VerticalOf(const TextAlignment alignment) {
  switch (static_cast<int>(alignment) / 3) {
    case 0:
      return TextVerticalAlign::Top;
    case 1:
      return TextVerticalAlign::Middle;
    default:
      return TextVerticalAlign::Bottom;
  }
}

UiText TextDraw(const TextLabel& label, const Placement& placement,
                const std::shared_ptr<Font>& defaultFont) {
  UiText draw;
  draw.text = label.text;
  draw.font = label.font ? label.font : defaultFont;
  // The font scales with the vertical axis alone: size 36 at 2 pixels per unit is drawn at 72.
  draw.pixelSize = label.fontSize * placement.unitsToPixels;
  draw.color = label.color;
  draw.rect = placement.rect;
  draw.align = HorizontalOf(label.alignment);
  draw.verticalAlign = VerticalOf(label.alignment);
  draw.wrap = label.wrap;
  draw.lineSpacing = label.lineSpacing;
  return draw;
}

bool Hits(const UiFrame& frame, const Vec2& screenPoint) {
  Vec2 local;
  return frame.ToLocal(screenPoint, local) && frame.localRect().Contains(local);
}

// A click needs the press and the release on the same button; sliding off before letting go
// cancels it.
void HandlePointer(Runtime& runtime) {
  const PointerState& pointer = runtime.pointer();
  if (!pointer.pressed && !pointer.released) return;
  UiState& state = StateOf(runtime);
  if (pointer.pressed) {
    state.pressed = ButtonAt(runtime, pointer.position);
    return;
  }
  Button* pressed = state.pressed.get();
  // Forgotten before onClick runs, so one press gives at most one click.
  state.pressed.reset();
  if (!pressed || ButtonAt(runtime, pointer.position) != pressed) return;
  // ButtonAt does not look at interactable, so a button switched off this way still takes the
  // press from whatever lies behind it, but no click follows.
  if (pressed->interactable && pressed->isActiveAndEnabled()) pressed->onClick.Invoke();
}

}  // namespace

void InstallUi(Runtime& runtime) {
  UiState& state = StateOf(runtime);
  // A second extension would draw each graphic twice, and a second hook would handle the pointer
  // twice.
  if (state.installed) return;
  state.installed = true;
  AddDrawListExtension(runtime, [](Runtime& r, const Vec2 framebufferSize, DrawList& list) {
    AppendUiDraws(r, framebufferSize, list.ui);
  });
  runtime.AddFrameHook([&runtime] { HandlePointer(runtime); }, nullptr);
}

void SetDefaultFont(Runtime& runtime, std::shared_ptr<Font> font) {
  StateOf(runtime).defaultFont = std::move(font);
}

void ForEachDrawnGraphic(Runtime& runtime,
                         const std::function<void(Graphic&, const UiFrame&)>& visit) {
  for (Canvas* canvas : RootCanvasesInOrder(runtime))
    Visit(canvas->gameObject(), canvas->frame(), visit);
}

void AppendUiDraws(Runtime& runtime, const Vec2 framebufferSize, std::vector<UiDraw>& out) {
  const Vec2 screen = runtime.screenSize();
  PixelMap pixels;
  // With no screen size the scale stays 1, which avoids a division by zero.
  if (screen.x > 0 && screen.y > 0) pixels.scale = framebufferSize / screen;
  const std::shared_ptr<Font> defaultFont = StateOf(runtime).defaultFont;
  ForEachDrawnGraphic(runtime, [&](Graphic& graphic, const UiFrame& frame) {
    const Placement placement = Place(frame, pixels);
    if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
      out.emplace_back(ImageDraw(*image, placement, frame));
    } else if (const auto* label = dynamic_cast<const TextLabel*>(&graphic)) {
      if (!label->text.empty()) out.emplace_back(TextDraw(*label, placement, defaultFont));
    }
  });
}

Graphic* GraphicAt(Runtime& runtime, const Vec2& screenPoint) {
  Graphic* top = nullptr;
  ForEachDrawnGraphic(runtime, [&](Graphic& graphic, const UiFrame& frame) {
    // Later graphics are drawn over earlier ones, so the last hit is the topmost.
    if (graphic.raycastTarget && Hits(frame, screenPoint)) top = &graphic;
  });
  return top;
}

Button* ButtonAt(Runtime& runtime, const Vec2& screenPoint) {
  Graphic* graphic = GraphicAt(runtime, screenPoint);
  if (!graphic) return nullptr;
  // The search starts at the graphic and climbs, so a press on an image inside a button reaches
  // the button. A topmost graphic with no button on it or above it in the tree blocks the press,
  // even when a button is drawn beneath it.
  for (Transform* t = &graphic->transform(); t; t = t->parent()) {
    for (Button* button : t->gameObject().GetComponents<Button>())
      if (button->isActiveAndEnabled()) return button;
  }
  return nullptr;
}

}  // namespace suntan
