#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace suntan {
class BoxCollider;
}

namespace suntan::game {

// Moves the camera, the stencil background and the sun-cream bottle between
// their authored reference poses, one move per object at a time.
class CameraController : public Component {
 public:
  static inline Ref<CameraController> instance;

  Ref<Transform> zoomInRef;
  Ref<Transform> zoomOutRef;
  Ref<Transform> zoomOutFinishRef;
  Ref<Transform> sunCreamIn;
  Ref<Transform> sunCreamOut;
  Ref<Transform> stencilsBGIn;
  Ref<Transform> stencilsBGOut;
  float camMoveTime = 0;
  float stencilsBGMoveTime = 0;
  float sunCreamMoveTime = 0;
  RoutineHandle moveCamera;
  RoutineHandle moveStencilsBG;
  RoutineHandle moveSunCream;
  Ref<GameObject> camera;
  Ref<GameObject> stencilBG;
  Ref<GameObject> sunCream;
  Ref<BoxCollider> sunCreamCollider;

  void Awake() override;
  void OnDestroy() override;

  // Replaces the move running in `handleSlot` (the slot of `movingObj`).
  void MoveObject(Ref<GameObject> movingObj, Ref<Transform> targetPoint, RoutineHandle& handleSlot,
                  float moveTime, float waitTime);

 private:
  Routine _MoveObject(Ref<GameObject> movingObj, Ref<Transform> targetPoint, float moveTime,
                      float waitTime);
};

// Spins its object about the vertical axis at 100 degrees a second, keeping
// its authored tilt.
class Rotate : public Component {
 public:
  Vec3 angle{0};

  void Start() override;
  void Update() override;
};

}  // namespace suntan::game
