#pragma once

#include "flow/level_data.h"
#include "flow/level_now.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace suntan::game {

class CameraController;
class UVHandler;

// Reads the primary pointer for the stencil puzzle and the swimsuit swipe:
// slides the strip, carries a copy of the active stencil to the body, lays or
// rejects it, and hands a painted stencil over to the next stage.
class InteractionController : public Component, public PointerReader, public StencilHandOff {
 public:
  static inline Ref<InteractionController> instance;

  Ref<Transform> targetStencilContainer;
  Ref<Transform> targetStencilPoint;
  Vec3 targetPosition{0, 1.071f, -1.382f};
  Ref<Transform> stencilContainer;
  Ref<Transform> sunCreamStartPos;
  bool slideStencils = false;
  bool movableStencil = false;
  bool movableSunCream = false;
  Vec3 startPoint{0};
  Vec3 moveStartPoint{0};
  Vec3 endPoint{0};
  Vec3 charStartPos{0};
  float distanceCamToChar = 2.7f;
  Ref<Transform> stencil;
  Ref<Transform> sunCream;
  float stencilTimer = 0;
  float timer = 0;
  float timerSunCream = 0;
  float stencilSwipeSpeed = 0;
  float stencilMoveTargetSpeed = 0;
  float stencilMoveEndSpeed = 0;
  float slideSpeed = 0;
  float targetStencilDistance = 0;
  float sliderInteractionTime = 0;
  float stencilUpDistance = 0;
  float fingerOffset = 0;
  Stencil currentStencil;
  bool isDropped = false;
  Ref<GameObject> currentStencilObject;
  Ref<Transform> endStencilPoint;
  Ref<GameObject> referance;
  Ref<Transform> destroyStencilContainer;
  bool swipeStencil = false;
  Vec2 firstPressPosForSwipe{0};
  Vec2 secondPressPosForSwipe{0};
  Vec2 currentSwipe{0};
  Ref<CameraController> cameraController;
  RoutineHandle closeSwipedStencil;
  // Shown under the active strip stencil, so the player sees which one a
  // press lifts; optional.
  Ref<Transform> activeStencilMark;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The strip (the active stencil is the one nearest `targetPosition`).
  void SlideStencil();
  // Lowers every strip stencil and returns the nearest, recording its index
  // in currentStencil.id; empty when the strip has no stencils.
  Ref<Transform> GetClosestStencil();

  // The carry step and the drop.
  void MoveStencil();
  void DropStencil();
  // Where a laid stencil comes to rest on the drop target, in its container;
  // the stencil bakes lay their copies through it too.
  static void RestOnTarget(Transform& stencil, const Transform& targetStencilPoint);
  // The same at a drop spot of the level: the drop target's rotation, `spot`
  // for its position.
  static void RestOnTarget(Transform& stencil, const Transform& targetStencilPoint, Vec3 spot);
  Routine MoveStencil(Ref<Transform> stencil, Ref<Transform> targetStencilPoint, float speed,
                      float minDistance);
  // The glide to a drop spot with the drop target's rotation and scale.
  Routine MoveStencil(Ref<Transform> stencil, Ref<Transform> targetStencilPoint, Vec3 spot,
                      float speed, float minDistance);
  Routine MoveStencilStartPoint(Ref<Transform> stencil);
  Routine ResetStencilContainer();

  // The hand-off once a laid stencil is fully creamed.
  void SwipeStencil();
  void MoveStencilToEndPoint();
  // The copy last laid on the body, handed off or not; none while a copy
  // is carried or after a rejected drop.
  GameObject* LaidStencil() const override;
  GameObject* StencilOnBody() const override { return currentStencilObject.get(); }
  void HandStencilOff() override;
  // The point of the carry plane (the carry height) that the main camera
  // sees at `screen`: where a carried copy settles under a finger held
  // there. The camera's own position when there is no camera.
  Vec3 CarryPoint(Vec2 screen) const;
  // Where the stencil laid `order`-th in this level (0 first) comes to rest:
  // the level's own drop spot for it, or the drop target.
  Vec3 DropSpot(int order) const;
  // True while a press on the raised stencil waits to see whether the finger
  // heads for the body (a lift) or along the strip (a slide).
  bool liftPending() const { return liftPending_; }
  // Whether reference card `card` of the HUD shows its tick.
  static bool ReferenceCardTicked(int card);

  static void Bind(TypeBuilder<InteractionController>& b);

 private:
  int tickedStencil_ = -1;      // the active strip stencil the last slide tick was for
  bool slideAnchored_ = false;  // the slide reference has been set on the finger since the press
  bool slideHintAsked_ = false;
  bool awaitingHandOff_ = false;  // a stencil is laid and not yet handed off
  bool liftPending_ = false;
  Vec2 liftPress_{0};
  int layOrder_ = 0;  // the drop spot of the stencil being carried or laid
  void DecideLift();
  void TickReferenceCard();
  bool DropsOnBody(Vec2 screen) const;
  bool StencilsLeft() const;
  void AskForSlideHint();
  void RaiseActiveStencil(bool sliding);
  void Press();
  bool Hold();  // false: nothing more this frame
  void Release();
  void MakeCarriedCopy();
  void LayStencil(GameObject& copy);
  float CountAtSpot(GameObject& copy, const UVHandler& measurer, Vec3 spot);
  Routine CloseSwipedStencil(Ref<GameObject> swipedStencil);
};

}  // namespace suntan::game
