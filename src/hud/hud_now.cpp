// The HUD's part of the level now: what play asks of CanvasController and
// tells it. Defined here so that the level now, below the HUD, need not
// include it.

#include "flow/level_now.h"
#include "hud/canvas_controller.h"
#include "platform/core/runtime.h"
#include "platform/ui/rect_transform.h"

namespace suntan::game {
namespace {

// Looked up afresh on each call, and null when there is no canvas, so the callers below test the
// result before reading through it.
CanvasController* TheCanvas() {
  return CanvasController::instance.get();
}

}  // namespace

// Without a canvas this gives -1, whereas CurrentLevel falls back to 0, the very value it has on
// the first level.
int LevelIndex() {
  const CanvasController* canvas = TheCanvas();
  return canvas ? canvas->level : -1;
}

int CurrentLevel() {
  const CanvasController* canvas = TheCanvas();
  return canvas ? canvas->currentLevel : 0;
}

// Not interchangeable with CurrentLevel() == 0: with no canvas that comparison holds, while this
// returns false.
bool OnFirstLevel() {
  const CanvasController* canvas = TheCanvas();
  return canvas && canvas->currentLevel == 0;
}

float SliderValue() {
  const CanvasController* canvas = TheCanvas();
  return canvas ? canvas->sliderValue : 0.0f;
}

void SetSliderValue(const float value) {
  if (CanvasController* canvas = TheCanvas()) canvas->set_SliderValue(value);
}

void SetStageText(const std::string& text) {
  if (CanvasController* canvas = TheCanvas()) canvas->set_StageText(text);
}

void SetAccuracyRate(const float percent) {
  if (CanvasController* canvas = TheCanvas()) canvas->set_AccuracyRate(percent);
}

// GoToTargetPosition is called on the class, not on an object, so a routine is made even with no
// canvas or slider; it is then handed a null rect.
Routine SlideLevelSlider(const Vec3 to) {
  const CanvasController* canvas = TheCanvas();
  return CanvasController::GoToTargetPosition(
      canvas && canvas->levelSlider ? canvas->levelSlider->GetComponent<RectTransform>() : nullptr,
      to);
}

void TickRefImage(const int card) {
  if (CanvasController* canvas = TheCanvas()) canvas->TickRefImage(card);
}

bool RefImageTicked(const int card) {
  const CanvasController* canvas = TheCanvas();
  return canvas && canvas->RefImageTicked(card);
}

GameObject* DoneButton() {
  const CanvasController* canvas = TheCanvas();
  return canvas ? canvas->doneButton.get() : nullptr;
}

bool IsVideoRecord() {
  const CanvasController* canvas = TheCanvas();
  return canvas && canvas->isVideoRecord;
}

void ShowFinishHud() {
  if (CanvasController* canvas = TheCanvas()) {
    SetActive(canvas->timer.get(), true);
    SetActive(canvas->doneButton.get(), false);
    canvas->ClearHudForFinish();
  }
}

void MakeConfetti() {
  const CanvasController* canvas = TheCanvas();
  if (canvas && canvas->confetti) canvas->runtime().Instantiate(*canvas->confetti, nullptr);
}

// The effect depends on the tutorial that is current: the endless and horizontal ones raise the
// level start, while the stencil and cream ones set the game state.
void StopTutorial() {
  if (CanvasController* canvas = TheCanvas()) canvas->StopTutorial();
}

// Reads only the swipe panel's own flag. A slide hint still waiting to be useful counts as shown,
// because StartSwipeTutorial activates the panel and hides just its children.
bool TutorialPanelShown() {
  const CanvasController* canvas = TheCanvas();
  return canvas && canvas->swipeTutorialPanel && canvas->swipeTutorialPanel->activeSelf();
}

}  // namespace suntan::game
