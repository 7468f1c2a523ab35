#pragma once

#include "flow/game_states.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

struct Level;

// The game scene's event hub. Raising an event runs every subscriber inside
// the raising call, in subscription order.
class EventManager : public Component {
 public:
  static inline Ref<EventManager> instance;

  Event<TutorialTypes> OnStartTutorial;
  Event<> OnEndTutorial;
  Event<> OnStartLevel;  // also invoked directly by the tutorials
  Event<bool> OnFinishLevel;
  // The level set-up has built the level: the HUD shows it.
  Event<const Level&> OnLevelBuilt;
  Event<> OnClickNextButton;
  Event<> OnClickRestartButton;

  void Awake() override;
  void OnDestroy() override;

  void StartTutorial(TutorialTypes tutorialType);
  void EndTutorial();
  void StartLevel();
  void FinishLevel(bool isWin);
  void LevelBuilt(const Level& level);
  void ClickNextButton();
  void ClickRestartButton();

  // Subscribers reach `instance` in their own creation step.
  static constexpr int kOrder = -100;
  static void Bind(TypeBuilder<EventManager>& b) {
    b.Order(kOrder);
    SUNTAN_METHOD(b, StartTutorial);
    SUNTAN_METHOD(b, EndTutorial);
    SUNTAN_METHOD(b, StartLevel);
    SUNTAN_METHOD(b, FinishLevel);
    SUNTAN_METHOD(b, ClickNextButton);
    SUNTAN_METHOD(b, ClickRestartButton);
  }
};

// What LevelController and CanvasController subscribe, in this order.
template <class T>
void SubscribeGameEvents(EventManager& events, T* subscriber) {
  events.OnStartTutorial.Add(subscriber, &T::StartTutorial);
  events.OnEndTutorial.Add(subscriber, &T::EndTutorial);
  events.OnStartLevel.Add(subscriber, &T::StartLevel);
  events.OnFinishLevel.Add(subscriber, &T::FinishLevel);
  events.OnClickNextButton.Add(subscriber, &T::ClickNextButton);
  events.OnClickRestartButton.Add(subscriber, &T::ClickRestartButton);
}

template <class T>
void UnsubscribeGameEvents(EventManager& events, T* subscriber) {
  events.OnStartTutorial.Remove(subscriber, &T::StartTutorial);
  events.OnEndTutorial.Remove(subscriber, &T::EndTutorial);
  events.OnStartLevel.Remove(subscriber, &T::StartLevel);
  events.OnFinishLevel.Remove(subscriber, &T::FinishLevel);
  events.OnClickNextButton.Remove(subscriber, &T::ClickNextButton);
  events.OnClickRestartButton.Remove(subscriber, &T::ClickRestartButton);
}

}  // namespace suntan::game
