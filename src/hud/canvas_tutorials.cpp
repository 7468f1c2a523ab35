#include <string>

#include "flow/level_controller.h"
#include "flow/services.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"

namespace suntan::game {
namespace {

constexpr const char* kNoSuchTutorial = "There is not a such tutorial type";
constexpr float kSunCreamHandSpeed = 250;
constexpr float kSwimSuitHandDelay = 0.5f;
constexpr float kHandDelay = 1.5f;
constexpr float kHorizontalHandStart = -184;

void SetActive(GameObject* object, const bool active) {
  if (object) object->SetActive(active);
}

// The shown-once flag of a swipe-style tutorial; nullptr for the others.
const char* FlagOf(const TutorialTypes type) {
  switch (type) {
    case TutorialTypes::SwipeSwimSuit:
      return "SwipeSwimSuit";
    case TutorialTypes::DragStencil:
      return "DragStencil";
    case TutorialTypes::DragSunCream:
      return "DragSunCream";
    case TutorialTypes::SwipeStencil:
      return "SwipeStencil";
    default:
      return nullptr;
  }
}

void RaiseStartLevel() {
  if (EventManager* events = EventManager::instance.get()) events->StartLevel();
}

}  // namespace

void CanvasController::StartTutorial(const TutorialTypes tutorialType) {
  LevelController* level = LevelController::instance.get();
  if (!level) {
    Log::Error("CanvasController: a tutorial was asked for in a scene without a LevelController");
    return;
  }
  if (isVideoRecord || tutorialType == level->currentTutorialType) return;
  level->currentTutorialType = tutorialType;
  SetActive(winPanel.get(), false);
  SetActive(failPanel.get(), false);
  SetActive(finishPanel.get(), false);
  SetActive(tutorialPanel.get(), true);

  switch (tutorialType) {
    case TutorialTypes::Endless:
      SetActive(endlessTutorialPanel.get(), true);
      SetActive(horizontalTutorialPanel.get(), false);
      StartRoutine(CheckScreenClicked());
      return;
    case TutorialTypes::Horizontal:
      SetActive(horizontalTutorialPanel.get(), true);
      SetActive(endlessTutorialPanel.get(), false);
      horizontalMoveHandIcon = StartRoutine(MoveHandIcon());
      StartRoutine(CheckScreenClicked());
      return;
    case TutorialTypes::SwipeSwimSuit:
      StartSwipeTutorial(tutorialType, minPosXSwipeSwimSuit, minPosYSwipeSwimSuit,
                         maxPosXSwipeSwimSuit, maxPosYSwipeSwimSuit, kSwimSuitHandDelay);
      return;
    case TutorialTypes::DragStencil:
      StartSwipeTutorial(tutorialType, minPosXDragStencil, minPosYDragStencil, maxPosXDragStencil,
                         maxPosYDragStencil, kHandDelay);
      return;
    case TutorialTypes::DragSunCream:
      StartSwipeTutorial(tutorialType, minPosXDragSunCream, minPosYDragSunCream,
                         maxPosXDragSunCream, maxPosYDragSunCream, kHandDelay);
      return;
    case TutorialTypes::SwipeStencil:
      StartSwipeTutorial(tutorialType, minPosXSwipeStencil, minPosYSwipeStencil,
                         maxPosXSwipeStencil, maxPosYSwipeStencil, kHandDelay);
      return;
    case TutorialTypes::None:
      SetActive(endlessTutorialPanel.get(), false);
      SetActive(horizontalTutorialPanel.get(), false);
      return;
  }
  Log::Info(kNoSuchTutorial);
}

void CanvasController::StartSwipeTutorial(const TutorialTypes type, const float fromX,
                                          const float fromY, const float toX, const float toY,
                                          const float waitTime) {
  Preferences(runtime()).SetInt(FlagOf(type), 1);
  SetActive(endlessTutorialPanel.get(), false);
  SetActive(horizontalTutorialPanel.get(), false);
  SetActive(swipeTutorialPanel.get(), true);
  // The sun-cream hand is slower, and every swipe hand after it in this scene too.
  if (type == TutorialTypes::DragSunCream) swipeAnimSpeed = kSunCreamHandSpeed;
  if (swipeMoveHandIcon.running()) StopRoutine(swipeMoveHandIcon);
  swipeMoveHandIcon = StartRoutine(SwipeMoveHandIcon(fromX, fromY, toX, toY, waitTime));
}

void CanvasController::EndTutorial() {
  SetActive(tutorialPanel.get(), false);
}

void CanvasController::StopTutorial() {
  const LevelController* level = LevelController::instance.get();
  if (!level) return;
  switch (level->currentTutorialType) {
    case TutorialTypes::Endless:
      SetActive(endlessTutorialPanel.get(), false);
      RaiseStartLevel();
      return;
    case TutorialTypes::Horizontal:
      if (horizontalMoveHandIcon.running()) StopRoutine(horizontalMoveHandIcon);
      horizontalMoveHandIcon = RoutineHandle();
      SetActive(horizontalTutorialPanel.get(), false);
      RaiseStartLevel();
      return;
    case TutorialTypes::SwipeSwimSuit:
      StopSwipeHand();
      return;
    case TutorialTypes::DragStencil:
    case TutorialTypes::SwipeStencil:
      StopSwipeHand();
      LevelController::SetGameState(GameStates::StencilPuzzle);
      return;
    case TutorialTypes::DragSunCream:
      StopSwipeHand();
      LevelController::SetGameState(GameStates::SunCreamPaint);
      return;
    case TutorialTypes::None:
      break;
  }
  Log::Info(kNoSuchTutorial);
}

void CanvasController::StopSwipeHand() {
  if (swipeMoveHandIcon.running()) StopRoutine(swipeMoveHandIcon);
  swipeMoveHandIcon = RoutineHandle();
  SetActive(swipeTutorialPanel.get(), false);
}

Routine CanvasController::CheckScreenClicked() {
  while (true) {
    const LevelController* level = LevelController::instance.get();
    if (!level || level->currentTutorialState != TutorialStates::Start) co_return;
    if (runtime().pointer().pressed) StopTutorial();
    co_await NextFrame{};
  }
}

Routine CanvasController::SwipeMoveHandIcon(const float minPosX, const float minPosY,
                                            const float maxPosX, const float maxPosY,
                                            const float waitTime) {
  if (!handIcon) co_return;
  handIcon->transform().SetLocalScale(Vec3(0));
  co_await Seconds{waitTime};
  handIcon->transform().SetLocalScale(Vec3(1));
  while (movable && handIcon) {
    float currentPosX = minPosX;
    float currentPosY = minPosY;
    while (RectTransform* hand = handIcon.get()) {
      const Vec3 position = hand->transform().localPosition();
      if (position.x == maxPosX && position.y == maxPosY) break;
      const float step = time().deltaTime() * swipeAnimSpeed;
      currentPosX = MoveTowards(currentPosX, maxPosX, step);
      currentPosY = MoveTowards(currentPosY, maxPosY, step);
      hand->transform().SetLocalPosition(Vec3(currentPosX, currentPosY, position.z));
      co_await NextFrame{};
    }
    if (RectTransform* hand = handIcon.get()) {
      const float z = hand->transform().localPosition().z;
      hand->transform().SetLocalPosition(Vec3(minPosX, minPosY, z));
    }
    co_await NextFrame{};
  }
}

Routine CanvasController::MoveHandIcon() {
  while (movable && handIcon) {
    float currentPosX = kHorizontalHandStart;
    for (const float end : {maxPosX, minPosX}) {
      while (RectTransform* hand = handIcon.get()) {
        const Vec3 position = hand->transform().localPosition();
        if (position.x == end) break;
        currentPosX = MoveTowards(currentPosX, end, time().deltaTime() * swipeAnimSpeed);
        hand->transform().SetLocalPosition(Vec3(currentPosX, position.y, position.z));
        co_await NextFrame{};
      }
    }
    co_await NextFrame{};
  }
}

}  // namespace suntan::game
