/*
 * Moves and fades a label through a routine, and undoes both when stopped. Awake records the
 * resting position and the two end colours, which the later steps rely on. Enabling or a direct
 * call begins the routine; disabling or stopping cancels it and restores the recorded state.
 */
#include "hud/fading_text.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan::game {

void FadingText::Awake() {
  rectTransform = gameObject().GetComponent<RectTransform>();
  text = gameObject().GetComponent<TextLabel>();
  if (!rectTransform || !text) {
    Log::Warning("FadingText on '" + gameObject().path() +
                 "' needs a RectTransform and a TextLabel beside it; it stays still");
    return;
  }
  startPos = Vec2(rectTransform->anchoredPosition3D());
  const Color c = text->color;
  startCol = Color(c.r, c.g, c.b, colorStartAlpha);
  endCol = Color(c.r, c.g, c.b, 1);
  text->color = startCol;
}

void FadingText::OnEnable() {
  if (!startOnEnable) return;
  isAnimationRunning = true;
  StartRoutine(ButtonAnimation());
}

void FadingText::OnDisable() {
  StopButtonAnimation();
}

void FadingText::StartButtonAnimation() {
  isAnimationRunning = true;
  StartRoutine(ButtonAnimation());
}

void FadingText::StopButtonAnimation() {
  // The flag stays set once the movement has finished, so a finished label is still put back here.
  if (!isAnimationRunning) return;
  isAnimationRunning = false;
  StopAllRoutines();
  Show(startPos, startCol);
}

Routine FadingText::ButtonAnimation() {
  // Measured from the resting place, so repeated runs do not drift further away.
  const RoutineHandle move = StartRoutine(MovePosition(startPos + changeAmount, seconds));
  co_await move;
}

void FadingText::Show(const Vec2 position, const Color color) {
  if (RectTransform* rect = rectTransform.get()) rect->SetAnchoredPosition(position);
  if (TextLabel* label = text.get()) label->color = color;
}

Routine FadingText::MovePosition(const Vec2 endPosition, const float seconds) {
  float elapsedTime = 0;
  const Vec2 startingPos = rectTransform ? Vec2(rectTransform->anchoredPosition3D()) : startPos;
  // With `seconds` at 0 or less the loop is skipped, so the division never sees zero.
  while (elapsedTime < seconds) {
    const float f = Clamp01(elapsedTime / seconds);
    Show(startingPos + (endPosition - startingPos) * f, startCol + (endCol - startCol) * f);
    elapsedTime += time().deltaTime();
    co_await EndOfFrame{};
  }
  // Inside the loop f stays below 1; this lands on the end exactly.
  Show(endPosition, endCol);
}

}  // namespace suntan::game
