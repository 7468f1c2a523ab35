#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"

namespace suntan::game {

// How long a prop waits before it moves for a stage the player opened: the
// stencils' and the cream's moves start half a second after the gesture.
inline constexpr float kPropMoveWait = 0.5f;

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

  static void Bind(TypeBuilder<CameraController>& b) {
    SUNTAN_FIELD(b, zoomInRef);
    SUNTAN_FIELD(b, zoomOutRef);
    SUNTAN_FIELD(b, zoomOutFinishRef);
    SUNTAN_FIELD(b, sunCreamIn);
    SUNTAN_FIELD(b, sunCreamOut);
    SUNTAN_FIELD(b, stencilsBGIn);
    SUNTAN_FIELD(b, stencilsBGOut);
    SUNTAN_FIELD(b, camMoveTime);
    SUNTAN_FIELD(b, stencilsBGMoveTime);
    SUNTAN_FIELD(b, sunCreamMoveTime);
    SUNTAN_FIELD(b, camera);
    SUNTAN_FIELD(b, stencilBG);
    SUNTAN_FIELD(b, sunCream);
    SUNTAN_FIELD(b, sunCreamCollider);
  }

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
