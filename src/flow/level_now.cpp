/*
 * Answers questions about the running level and passes orders on, looking up the singleton that
 * keeps each value at the moment of the call. The only things stored here are two registration
 * slots, one for the container of laid stencils and one for the strip's hand-off. A missing keeper
 * becomes a neutral answer (nullptr, false, 0 or an empty optional) or a skipped order, so callers
 * only need to check the pointers and the optional they get back.
 */
#include "flow/level_now.h"

#include "flow/event_manager.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "platform/core/runtime.h"

namespace suntan::game {
namespace {

LevelCreater* Creater() {
  return LevelCreater::instance.get();
}

// A part of the level registered from a folder above this one: answers while
// the component that is it lives; the last one registered wins.
template <class T>
struct Registered {
  // The raw `part` pointer cannot tell when its object is gone, so get() hands it out only while
  // this reference still resolves.
  Ref<Component> owner;
  T* part = nullptr;

  void Set(Component* component, T* registered) {
    owner = component;
    part = registered;
  }
  void Clear(const T* registered) {
    // With A registered and then B, a late Clear(A) finds B in the slot and leaves it there.
    if (part == registered) *this = {};
  }
  T* get() const { return owner ? part : nullptr; }
};

Registered<StencilHandOff>& HandOff() {
  // Built on the first call, so a registration does not depend on the order in which units
  // initialise their globals.
  static Registered<StencilHandOff> slot;
  return slot;
}

Registered<LaidStencils>& Laid() {
  static Registered<LaidStencils> slot;
  return slot;
}

}  // namespace

Level* CurrentLevelRecord() {
  LevelCreater* creater = Creater();
  return creater ? creater->LevelAt(LevelIndex()) : nullptr;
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
  // The optional keeps "no level set-up" apart from a strip whose slide limit is really 0.
  return creater ? std::optional<float>(creater->slideMax) : std::nullopt;
}

int UsedStencilCount() {
  const LevelCreater* creater = Creater();
  return creater ? creater->usedStencilCount : 0;
}

void CountUsedStencil() {
  if (LevelCreater* creater = Creater()) creater->usedStencilCount += 1;
}

void StartTutorial(const TutorialTypes type) {
  if (EventManager* events = EventManager::instance.get()) events->StartTutorial(type);
}

void StopTutorialOf(const TutorialTypes type) {
  const LevelController* level = LevelController::instance.get();
  // The type must match, or an action shown by one tutorial would end another that is running.
  if (!level || level->currentTutorialType != type || !TutorialPanelShown()) return;
  StopTutorial();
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
