#include <algorithm>
#include <string>
#include <vector>

#include "flow/camera_controller.h"
#include "flow/level_controller.h"
#include "flow/level_now.h"
#include "flow/services.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"

namespace suntan::game {
namespace {

constexpr const char* kNoSuchTutorial = "There is not a such tutorial type";
constexpr float kSunCreamHandSpeed = 250;
constexpr float kSwimSuitHandDelay = 0.5f;
constexpr float kHandDelay = 1.5f;
// After a rejected drop the copy flies back to the strip first.
constexpr float kHandAgainDelay = 0.8f;
// Equal to the default of minPosX. Should the two differ, the hand would jump at the start of each
// sweep in MoveHandIcon.
constexpr float kHorizontalHandStart = -184;
// The hand picture's fingertip, from its centre, in canvas units.
const Vec2 kFingertip{-5, 60};
// The hand rests this long where it presses and where it lets go.
constexpr float kPressPause = 0.4f;
// The cream lands above the finger (the bottle is held above it), so the
// rubbing finger goes this far below the stencil; and the rub's half size.
const Vec2 kCreamAim{48, -80};
const Vec2 kRubHalfSize{45, 40};
constexpr int kRubRows = 4;
constexpr float kSlideHintHalfWidth = 110;
// Hands press on the strip's upper half, so that more of them stays in view.
constexpr float kSlideHintLift = 25;
// From the drop target on the belly, along the body.
const Vec3 kSwimSuitTop{0, 0, 0.38f};
const Vec3 kSwimSuitBottom{0, 0, -0.2f};

// nullptr tells SetTutorialText to leave the label as it is.
const char* HintOf(const TutorialTypes type) {
  switch (type) {
    case TutorialTypes::SwipeSwimSuit:
      return "Swipe down";
    case TutorialTypes::DragStencil:
      return "Drag the stencil onto the skin";
    case TutorialTypes::DragSunCream:
      return "Rub the cream over the stencil";
    case TutorialTypes::SwipeStencil:
      return "Slide the strip to pick a stencil";
    default:
      return nullptr;
  }
}

// The point `distance` along the polyline, its last point past the end.
Vec2 PointAlong(const std::vector<Vec2>& path, float distance) {
  // Uses up `distance` leg by leg. On (0,0), (100,0), (100,50) a distance of 120 spends 100 on the
  // first leg and gives (100,20). The path must hold at least one point.
  for (size_t k = 1; k < path.size(); ++k) {
    const float leg = glm::distance(path[k - 1], path[k]);
    // Two equal points make a leg of length 0, which is passed over instead of dividing by it.
    if (distance <= leg && leg > 0) return path[k - 1] + (path[k] - path[k - 1]) * (distance / leg);
    distance -= leg;
  }
  return path.back();
}

// The first child that is both marked active and visible in the hierarchy. Without one, the drag
// hint has no start point and falls back to the authored line.
const Transform* ActiveStripStencil(const Transform& strip) {
  for (int i = 0; i < strip.childCount(); ++i) {
    const Transform* child = strip.GetChild(i);
    const auto* stencil = child->gameObject().GetComponent<StencilController>();
    if (stencil && stencil->isStencilActive && child->gameObject().activeInHierarchy())
      return child;
  }
  return nullptr;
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
  // This local hides the int member `level` for the rest of the method.
  LevelController* level = LevelController::instance.get();
  if (!level) {
    Log::Error("CanvasController: a tutorial was asked for in a scene without a LevelController");
    return;
  }
  // Asking again for the recorded type does nothing, so a running hand is not sent back to its
  // initial wait. StopTutorial does not write the type itself, so a repeat stays ignored until
  // something changes it.
  if (isVideoRecord || tutorialType == level->currentTutorialType) return;
  level->currentTutorialType = tutorialType;
  SetActive(winPanel.get(), false);
  SetActive(failPanel.get(), false);
  SetActive(finishPanel.get(), false);
  SetActive(tutorialPanel.get(), true);

  // Every listed type returns from its case; the log line after the switch is reached only by a
  // value outside the list.
  switch (tutorialType) {
    case TutorialTypes::Endless:
      SetActive(endlessTutorialPanel.get(), true);
      SetActive(horizontalTutorialPanel.get(), false);
      StartRoutine(CheckScreenClicked());
      return;
    case TutorialTypes::Horizontal:
      SetActive(horizontalTutorialPanel.get(), true);
      SetActive(endlessTutorialPanel.get(), false);
      if (handIcon) handIcon->gameObject().SetActive(true);
      // The handle is kept because StopTutorial has to end this loop. CheckScreenClicked needs
      // none, as it ends by itself once the tutorial state leaves Start.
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
  // The slide hint holds its words back until a slide would help.
  const bool shown = type != TutorialTypes::SwipeStencil || SlideWouldHelp();
  if (swipeTutorialPanel)
    for (Transform* child : swipeTutorialPanel->transform().children())
      child->gameObject().SetActive(shown);
  // The sun-cream hand is slower, and every swipe hand after it in this scene too.
  if (type == TutorialTypes::DragSunCream) swipeAnimSpeed = kSunCreamHandSpeed;
  if (swipeMoveHandIcon.running()) StopRoutine(swipeMoveHandIcon);
  SetTutorialText(type);
  if (handIcon) handIcon->gameObject().SetActive(shown);
  // A scene without the stencil puzzle's objects keeps the authored paths.
  const InteractionController* input = InteractionController::instance.get();
  const bool placed = input && input->targetStencilPoint;
  swipeMoveHandIcon = placed
                          ? StartRoutine(TraceGestureHand(type, fromX, fromY, toX, toY, waitTime))
                          : StartRoutine(SwipeMoveHandIcon(fromX, fromY, toX, toY, waitTime));
}

void CanvasController::SetTutorialText(const TutorialTypes type) {
  const char* hint = HintOf(type);
  const Transform* panel = swipeTutorialPanel ? &swipeTutorialPanel->transform() : nullptr;
  // The label is found by its path in the scene. If either object is renamed, the hint silently
  // keeps its authored text.
  const Transform* label = panel ? panel->Find("Hint/Label") : nullptr;
  TextLabel* text = label ? label->gameObject().GetComponent<TextLabel>() : nullptr;
  if (text && hint) text->text = hint;
}

void CanvasController::SkipTutorial() {
  const LevelController* level = LevelController::instance.get();
  // "Skip" on the swimsuit swipes it off, as the gesture would: without it
  // the swimsuit stays on and nothing on screen says what to do.
  if (level && level->currentTutorialType == TutorialTypes::SwipeSwimSuit &&
      level->currentGameState == GameStates::TakingOfShirt) {
    SwipeSwimSuitOff();
  }
  skipping_ = true;
  StopTutorial();
  skipping_ = false;
  gestureToShowAgain_ = TutorialTypes::None;
}

// The stencil hand hides at the lift; a drop off the target sends the copy
// back and the player is where the hand found them, so it comes back (with
// its Skip). Laying the stencil starts the cream tutorial instead.
void CanvasController::ShowStencilHandAgainAfterARejectedDrop() {
  const LevelController* level = LevelController::instance.get();
  const InteractionController* input = InteractionController::instance.get();
  if (gestureToShowAgain_ != TutorialTypes::DragStencil || !level || !input) return;
  if (level->currentTutorialType != TutorialTypes::DragStencil) {
    gestureToShowAgain_ = TutorialTypes::None;
    return;
  }
  if (input->isDropped || input->LaidStencil() ||
      level->currentGameState != GameStates::StencilPuzzle)
    return;
  gestureToShowAgain_ = TutorialTypes::None;
  StartSwipeTutorial(TutorialTypes::DragStencil, minPosXDragStencil, minPosYDragStencil,
                     maxPosXDragStencil, maxPosYDragStencil, kHandAgainDelay);
}

void CanvasController::Update() {
  ShowStencilHandAgainAfterARejectedDrop();
  HoldTheSlideHintUntilItHelps();
}

// The slide hint shows once the strip is in view and a slide would help:
// while the raised stencil is the one asked for, the player needs none.
void CanvasController::HoldTheSlideHintUntilItHelps() {
  const LevelController* level = LevelController::instance.get();
  GameObject* panel = swipeTutorialPanel.get();
  if (!level || !panel || level->currentTutorialType != TutorialTypes::SwipeStencil ||
      !panel->activeSelf())
    return;
  const bool helps = SlideWouldHelp();
  for (Transform* child : panel->transform().children())
    if (child->gameObject().activeSelf() != helps) child->gameObject().SetActive(helps);
  if (handIcon && handIcon->gameObject().activeSelf() != helps)
    handIcon->gameObject().SetActive(helps);
}

bool CanvasController::SlideWouldHelp() const {
  const CameraController* cameras = CameraController::instance.get();
  if (cameras && cameras->moveStencilsBG.running()) return false;  // the strip is on its way
  const InteractionController* input = InteractionController::instance.get();
  const Transform* strip = input ? input->stencilContainer.get() : nullptr;
  const Transform* active = strip ? ActiveStripStencil(*strip) : nullptr;
  if (!active) return false;
  const Camera* camera = Camera::main(runtime());
  if (!camera) return false;
  const Vec3 screen = camera->WorldToScreenPoint(active->position());
  const Vec2 size = runtime().screenSize();
  if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > size.x || screen.y > size.y)
    return false;
  const suntan::game::Level* current = CurrentLevelRecord();
  const int index = active->GetSiblingIndex();
  return !current || index < 0 || index >= static_cast<int>(current->stencils.size()) ||
         !current->stencils[index].isCorrectStencil;
}

Vec2 CanvasController::CanvasPoint(const Vec3& world) const {
  const Camera* camera = Camera::main(runtime());
  const Canvas* canvas = gameObject().GetComponent<Canvas>();
  if (!camera || !canvas) return Vec2(0);
  const Vec3 screen = camera->WorldToScreenPoint(world);
  // From screen pixels to canvas units, then to an origin at the canvas centre. With a scale of 2
  // and a canvas of 540 by 960, pixel (800,1000) becomes (400,500) and then (130,20).
  return Vec2(screen) / canvas->scaleFactor() - canvas->size() * 0.5f;
}

// Canvas points of the hand's centre, from where the gesture presses to
// where it lets go; empty while the gesture's objects are not in place.
std::vector<Vec2> CanvasController::GesturePath(const TutorialTypes type) {
  std::vector<Vec2> path;
  const InteractionController* input = InteractionController::instance.get();
  const Transform* strip = input ? input->stencilContainer.get() : nullptr;
  const Transform* target = input ? input->targetStencilPoint.get() : nullptr;
  switch (type) {
    case TutorialTypes::SwipeSwimSuit:
      // Down the swimsuit, from the chest to past the hips.
      if (target)
        path = {CanvasPoint(target->position() + kSwimSuitTop),
                CanvasPoint(target->position() + kSwimSuitBottom)};
      break;
    case TutorialTypes::DragStencil:
      // Both ends are needed: the active stencil on the strip to press on and the drop target to
      // let go at.
      if (const Transform* active = strip ? ActiveStripStencil(*strip) : nullptr; active && target)
        path = {CanvasPoint(active->position()) + Vec2(0, kSlideHintLift),
                CanvasPoint(target->position())};
      break;
    case TutorialTypes::DragSunCream: {
      const CameraController* cameras = CameraController::instance.get();
      const GameObject* bottle = cameras ? cameras->sunCream.get() : nullptr;
      if (!bottle || !target) break;
      path.push_back(CanvasPoint(bottle->transform().position()));
      const Vec2 centre = CanvasPoint(target->position()) + kCreamAim;
      // A zigzag from top to bottom: the rows lie at 40, 13.3, -13.3 and -40 from the centre. Even
      // rows run left to right and odd ones back, so each row starts on the side where the last
      // one ended. With the bottle in front the path has nine points.
      for (int row = 0; row < kRubRows; ++row) {
        const float y = centre.y + kRubHalfSize.y * (1 - 2.0f * row / (kRubRows - 1));
        const float side = row % 2 == 0 ? -1.0f : 1.0f;
        path.push_back(Vec2(centre.x + side * kRubHalfSize.x, y));
        path.push_back(Vec2(centre.x - side * kRubHalfSize.x, y));
      }
      break;
    }
    case TutorialTypes::SwipeStencil:
      if (strip) {
        // Measured from the strip's parent where there is one, so sliding the strip inside it does
        // not shift the hint.
        const Vec2 middle =
            CanvasPoint(strip->parent() ? strip->parent()->position() : strip->position());
        path = {middle + Vec2(-kSlideHintHalfWidth, kSlideHintLift),
                middle + Vec2(kSlideHintHalfWidth, kSlideHintLift)};
      }
      break;
    default:
      break;
  }
  // The points so far are where the fingertip should be, but the hand is placed by its centre. A
  // fingertip at (130,20) needs the centre at (135,-40).
  for (Vec2& point : path) point -= kFingertip;
  return path;
}

Routine CanvasController::TraceGestureHand(const TutorialTypes type, const float fromX,
                                           const float fromY, const float toX, const float toY,
                                           const float waitTime) {
  if (!handIcon) co_return;
  // Scaled to nothing for the wait, so the hand stays active but unseen until the delay is over.
  handIcon->transform().SetLocalScale(Vec3(0));
  co_await Seconds{waitTime};
  handIcon->transform().SetLocalScale(Vec3(1));
  // The path is found anew every frame, so the hand keeps to objects that
  // are still moving into place (the strip, the bottle).
  float travelled = 0;
  float paused = 0;
  while (movable && handIcon) {
    std::vector<Vec2> path = GesturePath(type);
    // Fewer than two points means that something is not in place yet. The authored line serves for
    // this frame, and the next one asks again.
    if (path.size() < 2) path = {Vec2(fromX, fromY), Vec2(toX, toY)};
    float length = 0;
    for (size_t k = 1; k < path.size(); ++k) length += glm::distance(path[k - 1], path[k]);
    // Placed through the anchored position: the UI's first layout of the
    // hand would otherwise put it back where the scene authored it.
    handIcon->SetAnchoredPosition(PointAlong(path, travelled));
    co_await NextFrame{};
    const float dt = time().deltaTime();
    // One timer serves both rests. It runs to 0.4 s at the press point, stands still during the
    // move, then goes on to 0.8 s at the end before both values reset. A path of 500 units at
    // speed 250 thus takes about 0.4 + 2 + 0.4 = 2.8 s a pass.
    if (travelled == 0 && paused < kPressPause) {
      paused += dt;
    } else if (travelled < length) {
      // Capped at the length, so the next frame goes to the closing rest. If the path has shrunk
      // below the distance travelled, PointAlong holds the hand on the last point.
      travelled = std::min(length, travelled + dt * swipeAnimSpeed);
    } else if ((paused += dt) >= 2 * kPressPause) {
      travelled = 0;
      paused = 0;
    }
  }
}

void CanvasController::EndTutorial() {
  // Closes the outer panel only; a running hand routine and the panels of the single types are
  // left to StopTutorial.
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
      SetGameState(GameStates::StencilPuzzle);
      if (level->currentTutorialType == TutorialTypes::DragStencil && !skipping_)
        gestureToShowAgain_ = TutorialTypes::DragStencil;
      return;
    case TutorialTypes::DragSunCream:
      StopSwipeHand();
      SetGameState(GameStates::SunCreamPaint);
      return;
    case TutorialTypes::None:
      break;
  }
  Log::Info(kNoSuchTutorial);
}

void CanvasController::StopSwipeHand() {
  // A stopped routine does not run on to tidy up, so the panel and the hand are hidden here.
  if (swipeMoveHandIcon.running()) StopRoutine(swipeMoveHandIcon);
  swipeMoveHandIcon = RoutineHandle();
  SetActive(swipeTutorialPanel.get(), false);
  // The hand is not in the swipe panel: without this it would stay frozen
  // where the gesture was, long after it was done.
  if (handIcon) handIcon->gameObject().SetActive(false);
}

Routine CanvasController::CheckScreenClicked() {
  while (true) {
    const LevelController* level = LevelController::instance.get();
    // Tested before the press, so a press made after the tutorial has left Start no longer stops
    // anything. This test is also what ends the loop, not the press itself.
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
      // The exact comparison relies on MoveTowards landing on the target instead of stepping past
      // it.
      if (position.x == maxPosX && position.y == maxPosY) break;
      const float step = time().deltaTime() * swipeAnimSpeed;
      // Each axis gets the whole step. The default cream line, 350 units on both axes, is
      // therefore an even diagonal that takes 1.4 s at speed 250; with unequal distances the
      // shorter axis would arrive first.
      currentPosX = MoveTowards(currentPosX, maxPosX, step);
      currentPosY = MoveTowards(currentPosY, maxPosY, step);
      hand->transform().SetLocalPosition(Vec3(currentPosX, currentPosY, position.z));
      co_await NextFrame{};
    }
    // The loop above tests where the hand really is. Left at the end point, it would break at once
    // on the next pass and the swipe would not repeat.
    if (RectTransform* hand = handIcon.get()) {
      const float z = hand->transform().localPosition().z;
      hand->transform().SetLocalPosition(Vec3(minPosX, minPosY, z));
    }
    // Gives up a frame even when start and end are the same point, where the inner loop never
    // waits and this one would otherwise spin forever.
    co_await NextFrame{};
  }
}

Routine CanvasController::MoveHandIcon() {
  while (movable && handIcon) {
    float currentPosX = kHorizontalHandStart;
    // One sweep to the right and one back. currentPosX carries over between them, so the return
    // starts where the first leg stopped; at the default speed of 350, the 284 units from -184 to
    // 100 take about 0.8 s.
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
