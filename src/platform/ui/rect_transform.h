#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace suntan {

class GameObject;

// An axis-aligned rectangle: its bottom-left corner and its extent.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(const Vec2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

// Where a UI element lies: the map from its local space (origin at its
// pivot, in canvas units) to screen pixels, and the size of its rect.
struct UiFrame {
  Mat4 toScreen{1.0f};
  Vec2 size{0.0f};
  Vec2 pivot{0.5f};

  Rect localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
  Vec2 ToScreen(const Vec2& local) const;
  // False when the frame is squashed flat on screen.
  bool ToLocal(const Vec2& screen, Vec2& local) const;
  Rect screenBounds() const;  // of the four corners, screen pixels
};

// The placement of a UI element inside its parent's rect. The anchors are
// fractions of the parent's rect; between them the element's rect grows with
// the parent, by `sizeDelta` more. `anchoredPosition` is where the pivot sits,
// measured from the anchors' reference point (the anchors blended by the
// pivot). Rotation, scale and the depth are the Transform's.
//
// The Transform's local position follows the anchored position whenever the
// element is placed (by the UI's layout, or by any query below): moving the
// Transform instead also works, and the anchored position follows it.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};
  Vec2 pivot{0.5f, 0.5f};

  Vec3 anchoredPosition3D();  // anchored position and the local depth
  void SetAnchoredPosition3D(const Vec3& position);
  void SetAnchoredPosition(const Vec2& position);

  Rect rect();           // in its own local space, canvas units
  Rect GetScreenRect();  // the bounds of its corners, screen pixels
  bool ContainsScreenPoint(const Vec2& screen);

  // Places the element in its parent's frame (updating the Transform's local
  // position) and gives its own frame, less the parent's map to the screen.
  Vec2 SizeIn(const UiFrame& parent) const;
  void Place(const UiFrame& parent);

  static void Bind(TypeBuilder<RectTransform>& b) {
    SUNTAN_FIELD(b, anchorMin);
    SUNTAN_FIELD(b, anchorMax);
    SUNTAN_FIELD(b, anchoredPosition);
    SUNTAN_FIELD(b, sizeDelta);
    SUNTAN_FIELD(b, pivot);
  }

 private:
  Vec2 AnchorReference(const UiFrame& parent) const;

  bool placed_ = false;
  Vec2 placedLocal_{0.0f};  // the local x, y this placement last wrote
};

// The frame of any object under a canvas: a root canvas gives the screen, an
// object with a RectTransform its rect, any other object its parent's rect
// moved by its Transform. Places every RectTransform on the way.
UiFrame ResolveUiFrame(GameObject& object);
UiFrame ChildUiFrame(GameObject& object, const UiFrame& parent);

}  // namespace suntan
