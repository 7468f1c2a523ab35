#pragma once

#include "flow/level_now.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"

namespace suntan {
class Camera;
class SkinnedMeshRenderer;
}  // namespace suntan

namespace suntan::game {

// The sun-cream bottle: pressed, tilted and dragged over the body with its
// cream blend and stream, and sent gliding home when let go. A release with a
// full slider hands the stencil over to the swipe-away.
class DragHandler : public Component, public PointerReader {
 public:
  Ref<Camera> myCam;
  float startXPos = 0;
  float startZPos = 0;
  float mouseZDistance = 1.1f;
  float objectUpDistance = 0.1f;
  Vec3 startPos{0};
  Quat startRot;
  float backMovingSpeed = 4;
  float rotateSpeed = 2;
  bool isDragging = false;
  RoutineHandle rotate;
  Ref<GameObject> particle;  // carries a ParticleController and the paint stream
  Ref<GameObject> circle;
  Ref<SkinnedMeshRenderer> sunCreamMesh;
  float sunCreamSpeed = 0;
  RoutineHandle startBlendSunCream;

  void Awake() override;
  void Update() override;
  void OnPointerDown() override;
  void OnPointerUp() override;

  void DragObject();
  // The routine-making operations only build the routine; the caller starts it.
  Routine Rotate(Quat targetRotation);
  void StopRotate();
  Routine StartBlendSunCream();
  Routine SetActiveParticle();
  Routine MoveSunCreamStartPos();
  // "Done": sends the laid stencil on with what has been creamed so far.
  void SendStencilOn();

  // The bottle's local rotation while it is held: the slant the stream comes
  // in at.
  static Quat HeldRotation();
  // The way the stream points while the bottle is held, in world space.
  Vec3 HeldStreamDirection() const;

  static void Bind(TypeBuilder<DragHandler>& b) {
    SUNTAN_FIELD(b, mouseZDistance);
    SUNTAN_FIELD(b, objectUpDistance);
    SUNTAN_FIELD(b, backMovingSpeed);
    SUNTAN_FIELD(b, rotateSpeed);
    SUNTAN_FIELD(b, particle);
    SUNTAN_FIELD(b, circle);
    SUNTAN_FIELD(b, sunCreamSpeed);
    SUNTAN_FIELD(b, isDragging);
    SUNTAN_FIELD(b, startPos);
    SUNTAN_METHOD(b, SendStencilOn);
  }

 private:
  Vec3 PointerWorldPoint();
  void SetStreamActive(bool active);
  void SetSeeThrough(bool seeThrough);
  // A release, a quick press and a second release leave two glides home
  // running; both consult this, so one laid stencil is swiped away once.
  void SwipeStencilOnce();
  bool StencilSentOn() const;
  bool InCreamStage() const;
  void TakeToThePress(Vec2 screenPoint);
  bool StopArrival();
  bool DoneOffered() const;
  void ShowDoneButton();

  Ref<GameObject> swipedStencil_;
  RoutineHandle glideHome_;
  bool goingHome_ = false;
  bool heldFromBody_ = false;
};

// Keeps the cream marker where the stream meets the body.
class ParticleController : public Component {
 public:
  Ref<GameObject> circle;
  float distance = 0;
  RaycastHit hit;

  void Update() override;

  static void Bind(TypeBuilder<ParticleController>& b) {
    SUNTAN_FIELD(b, circle);
    SUNTAN_FIELD(b, distance);
  }
};

}  // namespace suntan::game
