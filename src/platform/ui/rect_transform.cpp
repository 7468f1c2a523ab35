/*
 * Turns a UI element's anchors, pivot and size into a matrix to screen pixels, and answers where
 * the element lies and which points it contains. Queries go through ResolveUiFrame, which climbs
 * the parents to a root canvas or the top of the tree, then builds one frame per level on the way
 * back with ChildUiFrame. Building the frame of a RectTransform calls Place, so even a read may
 * write anchoredPosition and the Transform's local position.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"

namespace suntan {

// --- UiFrame -----------------------------------------------------------------

Vec2 UiFrame::ToScreen(const Vec2& local) const {
  return Vec2(toScreen * Vec4(local, 0.0f, 1.0f));
}

bool UiFrame::ToLocal(const Vec2& screen, Vec2& local) const {
  // The element's plane is its local z = 0: solve origin + X lx + Y ly = screen.
  const Vec2 origin(toScreen[3]);
  const Vec2 axisX(toScreen[0]);
  const Vec2 axisY(toScreen[1]);
  const float det = axisX.x * axisY.y - axisY.x * axisX.y;
  // A zero scale or an edge-on turn makes the axes parallel on screen, so there is no single local
  // point to give, and local is left as it was.
  if (std::abs(det) < 1e-12f) return false;
  const Vec2 d = screen - origin;
  local = Vec2(d.x * axisY.y - axisY.x * d.y, axisX.x * d.y - d.x * axisX.y) / det;
  return true;
}

Rect UiFrame::screenBounds() const {
  const Rect r = localRect();
  const Vec2 corners[4] = {ToScreen(r.min()), ToScreen({r.x, r.y + r.height}), ToScreen(r.max()),
                           ToScreen({r.x + r.width, r.y})};
  // A turned element can have any corner furthest out, so the bounds come from the extremes of all
  // four rather than from min and max alone.
  Vec2 low = corners[0], high = corners[0];
  for (const Vec2& c : corners) {
    low = glm::min(low, c);
    high = glm::max(high, c);
  }
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// --- RectTransform -------------------------------------------------------------

Vec2 RectTransform::SizeIn(const UiFrame& parent) const {
  return sizeDelta + (anchorMax - anchorMin) * parent.size;
}

Vec2 RectTransform::AnchorReference(const UiFrame& parent) const {
  // Positions count from the parent's pivot. A parent 800 wide with pivot 0.5 starts at -400;
  // anchors 0.25 and 0.75 give -200 and 200, and a pivot of 0.5 puts the reference at 0.
  const Vec2 parentMin = -parent.pivot * parent.size;
  const Vec2 low = parentMin + anchorMin * parent.size;
  const Vec2 high = parentMin + anchorMax * parent.size;
  return low + (high - low) * pivot;
}

void RectTransform::Place(const UiFrame& parent) {
  Transform& t = transform();
  const Vec3 local = t.localPosition();
  const Vec2 reference = AnchorReference(parent);
  // The first placement skips this test, so the configured anchoredPosition wins over whatever the
  // Transform held.
  if (placed_ && (local.x != placedLocal_.x || local.y != placedLocal_.y)) {
    // Moved through the Transform since the last placement.
    anchoredPosition = Vec2(local) - reference;
  }
  const Vec2 placed = reference + anchoredPosition;
  if (placed.x != local.x || placed.y != local.y) t.SetLocalPosition(Vec3(placed, local.z));
  placedLocal_ = placed;
  placed_ = true;
}

Vec3 RectTransform::anchoredPosition3D() {
  ResolveUiFrame(gameObject());
  return Vec3(anchoredPosition, transform().localPosition().z);
}

void RectTransform::SetAnchoredPosition(const Vec2& position) {
  const Transform* parent = transform().parent();
  const UiFrame parentFrame = parent ? ResolveUiFrame(parent->gameObject()) : UiFrame{};
  Place(parentFrame);  // takes up any move of the Transform first
  // Without the first call, a move still pending would be taken up by the second one and overwrite
  // the position set here.
  anchoredPosition = position;
  Place(parentFrame);
}

void RectTransform::SetAnchoredPosition3D(const Vec3& position) {
  SetAnchoredPosition(Vec2(position));
  const Vec3 local = transform().localPosition();
  // Only the depth differs from what Place wrote, so the next placement sees no move in x or y.
  transform().SetLocalPosition(Vec3(local.x, local.y, position.z));
}

Rect RectTransform::rect() {
  return ResolveUiFrame(gameObject()).localRect();
}

Rect RectTransform::GetScreenRect() {
  return ResolveUiFrame(gameObject()).screenBounds();
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen) {
  const UiFrame frame = ResolveUiFrame(gameObject());
  Vec2 local;
  return frame.ToLocal(screen, local) && frame.localRect().Contains(local);
}

// --- frames ----------------------------------------------------------------------

UiFrame ChildUiFrame(GameObject& object, const UiFrame& parent) {
  UiFrame frame;
  if (RectTransform* rect = object.GetComponent<RectTransform>()) {
    rect->Place(parent);
    frame.size = rect->SizeIn(parent);
    frame.pivot = rect->pivot;
  } else {
    frame.size = parent.size;
    frame.pivot = parent.pivot;
  }
  const Transform& t = object.transform();
  frame.toScreen = parent.toScreen * TRS(t.localPosition(), t.localRotation(), t.localScale());
  return frame;
}

UiFrame ResolveUiFrame(GameObject& object) {
  if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
    return canvas->frame();
  const Transform* parent = object.transform().parent();
  const UiFrame parentFrame = parent ? ResolveUiFrame(parent->gameObject()) : UiFrame{};
  return ChildUiFrame(object, parentFrame);
}

}  // namespace suntan
