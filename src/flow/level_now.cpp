#include "flow/level_now.h"

#include "flow/event_manager.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "platform/core/runtime.h"
#include "platform/ui/rect_transform.h"

namespace suntan::game {
namespace {

CanvasController* Canvas() {
  return CanvasController::instance.get();
}

LevelCreater* Creater() {
  return LevelCreater::instance.get();
}

// A part of the level registered from a folder above this one: answers while
// the component that is it lives; the last one registered wins.
template <class T>
struct Registered {
  Ref<Component> owner;
  T* part = nullptr;

  void Set(Component* component, T* registered) {
    owner = component;
    part = registered;
  }
  void Clear(const T* registered) {
    if (part == registered) *this = {};
  }
  T* get() const { return owner ? part : nullptr; }
};

Registered<StencilHandOff>& HandOff() {
  static Registered<StencilHandOff> slot;
  return slot;
}

Registered<LaidStencils>& Laid() {
  static Registered<LaidStencils> slot;
  return slot;
}

}  // namespace

int LevelIndex() {
  const CanvasController* canvas = Canvas();
  return canvas ? canvas->level : -1;
}

Level* CurrentLevelRecord() {
  LevelCreater* creater = Creater();
  return creater ? creater->LevelAt(LevelIndex()) : nullptr;
}

int CurrentLevel() {
  const CanvasController* canvas = Canvas();
  return canvas ? canvas->currentLevel : 0;
}

bool OnFirstLevel() {
  const CanvasController* canvas = Canvas();
  return canvas && canvas->currentLevel == 0;
}

bool InState(const GameStates state) {
  const LevelController* level = LevelController::instance.get();
  return level && level->currentGameState == state;
}

void SetGameState(const GameStates state) {
  if (LevelController* level = LevelController::instance.get()) level->ChangeGameState(state);
}

GameObject* LevelCharacterObject() {
  const LevelCreater* creater = Creater();
  return creater ? creater->character.get() : nullptr;
}

Transform* StencilStrip() {
  const LevelCreater* creater = Creater();
  return creater ? creater->stencilContainer.get() : nullptr;
}

std::optional<float> SlideMax() {
  const LevelCreater* creater = Creater();
  return creater ? std::optional<float>(creater->slideMax) : std::nullopt;
}

int UsedStencilCount() {
  const LevelCreater* creater = Creater();
  return creater ? creater->usedStencilCount : 0;
}

void CountUsedStencil() {
  if (LevelCreater* creater = Creater()) creater->usedStencilCount += 1;
}

float SliderValue() {
  const CanvasController* canvas = Canvas();
  return canvas ? canvas->sliderValue : 0.0f;
}

void SetSliderValue(const float value) {
  if (CanvasController* canvas = Canvas()) canvas->set_SliderValue(value);
}

void SetStageText(const std::string& text) {
  if (CanvasController* canvas = Canvas()) canvas->set_StageText(text);
}

void SetAccuracyRate(const float percent) {
  if (CanvasController* canvas = Canvas()) canvas->set_AccuracyRate(percent);
}

Routine SlideLevelSlider(const Vec3 to) {
  const CanvasController* canvas = Canvas();
  return CanvasController::GoToTargetPosition(
      canvas && canvas->levelSlider ? canvas->levelSlider->GetComponent<RectTransform>() : nullptr,
      to);
}

void TickRefImage(const int card) {
  if (CanvasController* canvas = Canvas()) canvas->TickRefImage(card);
}

bool RefImageTicked(const int card) {
  const CanvasController* canvas = Canvas();
  return canvas && canvas->RefImageTicked(card);
}

GameObject* DoneButton() {
  const CanvasController* canvas = Canvas();
  return canvas ? canvas->doneButton.get() : nullptr;
}

bool IsVideoRecord() {
  const CanvasController* canvas = Canvas();
  return canvas && canvas->isVideoRecord;
}

void ShowFinishHud() {
  if (CanvasController* canvas = Canvas()) {
    SetActive(canvas->timer.get(), true);
    SetActive(canvas->doneButton.get(), false);
    canvas->ClearHudForFinish();
  }
}

void MakeConfetti() {
  const CanvasController* canvas = Canvas();
  if (canvas && canvas->confetti) canvas->runtime().Instantiate(*canvas->confetti, nullptr);
}

void StartTutorial(const TutorialTypes type) {
  if (EventManager* events = EventManager::instance.get()) events->StartTutorial(type);
}

void StopTutorial() {
  if (CanvasController* canvas = Canvas()) canvas->StopTutorial();
}

void StopTutorialOf(const TutorialTypes type) {
  const LevelController* level = LevelController::instance.get();
  CanvasController* canvas = Canvas();
  if (!level || !canvas || level->currentTutorialType != type) return;
  if (!canvas->swipeTutorialPanel || !canvas->swipeTutorialPanel->activeSelf()) return;
  canvas->StopTutorial();
}

void SetActive(GameObject* object, const bool active) {
  if (object) object->SetActive(active);
}

void AnnounceLevelEnd(const bool won) {
  if (EventManager* events = EventManager::instance.get()) events->FinishLevel(won);
}

void RegisterLaidStencils(Component* owner, LaidStencils* laid) {
  Laid().Set(owner, laid);
}

void UnregisterLaidStencils(const LaidStencils* laid) {
  Laid().Clear(laid);
}

void SetLaidStencilColliders(const bool active) {
  if (LaidStencils* laid = Laid().get()) laid->SetActiveStencilCollider(active);
}

float LaidStencilScore() {
  LaidStencils* laid = Laid().get();
  return laid ? laid->ControlTargetStencil() : 0.0f;
}

void RegisterStencilHandOff(Component* owner, StencilHandOff* handOff) {
  HandOff().Set(owner, handOff);
}

void UnregisterStencilHandOff(const StencilHandOff* handOff) {
  HandOff().Clear(handOff);
}

StencilHandOff* TheStencilHandOff() {
  return HandOff().get();
}

}  // namespace suntan::game
