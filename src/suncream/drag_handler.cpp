#include "suncream/drag_handler.h"

#include "flow/camera_controller.h"
#include "flow/services.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/ui_system.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

constexpr int kCreamBlendShape = 0;
constexpr float kFullCreamBlend = 100;
constexpr float kHeldLocalZ = 0.55f;
constexpr float kStreamDelay = 0.6f;
constexpr float kFirstSwipeCheckDelay = 0.5f;
constexpr float kSecondSwipeCheckDelay = 1.0f;
constexpr float kHomeDistanceSquared = 1e-10f;
constexpr float kMarkerRayLength = 10;
const Vec3 kHeldEulerAngles{90, 35, 60};
// Held, the bottle lies over the stencil it creams: seen through, it hides
// neither the opening nor the cream landing in it.
constexpr float kHeldBottleAlpha = 0.7f;
// "Done" sends a stencil on with what it has; below half a bar that would be
// a stencil left nearly bare, so the button waits for the half.
constexpr float kDoneFromBar = 0.5f;

void SetActiveStencilCollider(const bool value) {
  SetLaidStencilColliders(value);
}

}  // namespace

void DragHandler::Awake() {
  myCam = Camera::main(runtime());
  startPos = transform().localPosition();
  startRot = transform().localRotation();
  sunCreamMesh = gameObject().GetComponent<SkinnedMeshRenderer>();
}

void DragHandler::Update() {
  const PointerState& pointer = runtime().pointer();
  // A press the bottle took from the body ends with the finger, wherever it
  // lifts (or was lifted while the pause held the bottle deaf).
  if (heldFromBody_ && isDragging && !pointer.held) {
    heldFromBody_ = false;
    OnPointerUp();
  }
  if (!isDragging && pointer.pressed) TakeToThePress(pointer.position);
  if (isDragging) DragObject();
  ShowDoneButton();
}

bool DragHandler::InCreamStage() const {
  const CameraController* cameras = CameraController::instance.get();
  const BoxCollider* collider = cameras ? cameras->sunCreamCollider.get() : nullptr;
  return collider && collider->enabled() && SliderValue() < 1 && !StencilSentOn() &&
         !InState(GameStates::Finish);
}

// While a stencil waits for its cream, a press anywhere but on a button
// means the bottle: it comes to the finger, so a rub that starts on the
// skin creams at once, and a bottle still sliding in is never missed.
void DragHandler::TakeToThePress(const Vec2 screenPoint) {
  if (!InCreamStage() || ButtonAt(runtime(), screenPoint)) return;
  OnPointerDown();
  if (!isDragging) return;
  heldFromBody_ = true;
  // The bottle's middle goes where the finger's ray meets the plane it is
  // held in, as a press on its middle would have held it (and as that, the
  // lift then holds it above the finger).
  if (!myCam) return;
  const Transform* parent = transform().parent();
  const Ray ray = myCam->ScreenPointToRay(screenPoint);
  const Mat4 toLocal = parent ? parent->worldToLocalMatrix() : Mat4(1);
  const Vec3 origin = Vec3(toLocal * Vec4(ray.origin, 1));
  const Vec3 direction = Vec3(toLocal * Vec4(ray.direction, 0));
  if (std::abs(direction.z) < 1e-6f) return;
  const float along = (kHeldLocalZ - origin.z) / direction.z;
  if (along <= 0) return;
  const Vec3 under = origin + direction * along;
  const Vec3 point = PointerWorldPoint();
  startXPos = point.x - under.x;
  startZPos = point.z - under.y;
}

// A bottle pressed while it slides in stops there rather than be pulled out
// of the finger; it goes home to where the slide was taking it.
bool DragHandler::StopArrival() {
  CameraController* cameras = CameraController::instance.get();
  if (!cameras || !cameras->moveSunCream.running()) return false;
  cameras->StopRoutine(cameras->moveSunCream);
  return true;
}

// "Done" is there only while it has something to send on and nothing else
// will: a laid stencil at least half creamed, the bottle let go, the bar not
// yet full (a full bar's release sends the stencil on by itself, and the
// button would linger while it leaves).
bool DragHandler::DoneOffered() const {
  const float bar = SliderValue();
  return !isDragging && !StencilSentOn() && bar >= kDoneFromBar && bar < 1;
}

void DragHandler::ShowDoneButton() {
  GameObject* done = DoneButton();
  if (!done) return;
  const bool show = DoneOffered();
  if (done->activeSelf() != show) done->SetActive(show);
}

void DragHandler::SendStencilOn() {
  if (!DoneOffered()) return;
  // The count stops where it is: what was creamed is what the stencil scores.
  if (UVHandler* measurer = LevelMeasurer()) measurer->StopCheckTexture();
  SwipeStencilOnce();
}

Quat DragHandler::HeldRotation() {
  return FromEuler(kHeldEulerAngles);
}

Vec3 DragHandler::HeldStreamDirection() const {
  const Transform& bottle = transform();
  const Quat parent = bottle.parent() ? bottle.parent()->rotation() : Quat(1, 0, 0, 0);
  // The stream keeps its own turn within the bottle.
  const Quat within = particle ? glm::inverse(bottle.rotation()) * particle->transform().rotation()
                               : Quat(1, 0, 0, 0);
  return parent * HeldRotation() * within * Vec3(0, 1, 0);
}

void DragHandler::OnPointerDown() {
  if (SliderValue() >= 1) return;
  if (StopArrival()) {
    const CameraController* cameras = CameraController::instance.get();
    if (const Transform* in = cameras ? cameras->sunCreamIn.get() : nullptr) {
      startPos = in->localPosition();
      startRot = in->localRotation();
    }
  } else if (goingHome_) {
    // Grabbed again on its way home: the glide stops, or it would pull the
    // bottle away from the finger, and home stays where the bottle rests.
    StopRoutine(glideHome_);
    goingHome_ = false;
  } else {
    startPos = transform().localPosition();
    startRot = transform().localRotation();
  }
  SetActiveStencilCollider(false);
  StopRotate();
  rotate = StartRoutine(Rotate(FromEuler(kHeldEulerAngles)));
  const Vec3 point = PointerWorldPoint();
  startXPos = point.x - transform().localPosition().x;
  startZPos = point.z - transform().localPosition().y;
  isDragging = true;
  SetSeeThrough(true);
  if (CurrentLevel() == 0) StopTutorial();
  if (startBlendSunCream == RoutineHandle())
    startBlendSunCream = StartRoutine(StartBlendSunCream());
  StartRoutine(SetActiveParticle());
}

void DragHandler::OnPointerUp() {
  SetStreamActive(false);
  if (!(startBlendSunCream == RoutineHandle())) {
    StopRoutine(startBlendSunCream);
    if (sunCreamMesh) sunCreamMesh->SetBlendShapeWeight(kCreamBlendShape, 0);
    startBlendSunCream = RoutineHandle();
  }
  SetGameState(GameStates::StencilPuzzle);
  SetActiveStencilCollider(true);
  isDragging = false;
  SetSeeThrough(false);
  if (SliderValue() >= 1) {
    const CameraController* cameras = CameraController::instance.get();
    if (cameras && cameras->sunCreamCollider) cameras->sunCreamCollider->set_enabled(false);
  }
  glideHome_ = StartRoutine(MoveSunCreamStartPos());
  StopRotate();
  rotate = StartRoutine(Rotate(startRot));
}

void DragHandler::DragObject() {
  if (CurrentLevel() != 0) SetGameState(GameStates::SunCreamPaint);
  const Vec3 point = PointerWorldPoint();
  transform().SetLocalPosition(
      Vec3(point.x - startXPos, point.z - startZPos + objectUpDistance, kHeldLocalZ));
}

Routine DragHandler::Rotate(const Quat targetRotation) {
  while (!Approximately(transform().localRotation(), targetRotation)) {
    // Covers a share of the remaining turn, so the motion slows near the target: a 0.02 s frame at
    // speed 5 covers a tenth. The clamp keeps a long frame from overshooting.
    const float t = Clamp01(time().deltaTime() * rotateSpeed);
    transform().SetLocalRotation(Lerp(transform().localRotation(), targetRotation, t));
    co_await NextFrame{};
  }
}

void DragHandler::StopRotate() {
  StopRoutine(rotate);
}

Routine DragHandler::StartBlendSunCream() {
  float change = 0;
  while (sunCreamMesh && sunCreamMesh->GetBlendShapeWeight(kCreamBlendShape) != kFullCreamBlend) {
    change = MoveTowards(change, kFullCreamBlend, time().deltaTime() * sunCreamSpeed);
    // The fraction stays in change while the mesh gets whole weights, so small steps still add up:
    // 0.4 a frame shows 0, 0, then 1. The weight lands on exactly 100, which ends the loop.
    sunCreamMesh->SetBlendShapeWeight(kCreamBlendShape, std::trunc(change));
    co_await NextFrame{};
  }
}

Routine DragHandler::SetActiveParticle() {
  co_await Seconds{kStreamDelay};
  if (!isDragging) co_return;
  SetActive(circle.get(), !IsVideoRecord());
  SetStreamActive(true);
}

Routine DragHandler::MoveSunCreamStartPos() {
  goingHome_ = true;
  while (glm::dot(transform().localPosition() - startPos, transform().localPosition() - startPos) >=
         kHomeDistanceSquared) {
    transform().SetLocalPosition(
        MoveTowards(transform().localPosition(), startPos, time().deltaTime() * backMovingSpeed));
    co_await NextFrame{};
  }
  goingHome_ = false;
  bool hasSwipe = false;
  co_await Seconds{kFirstSwipeCheckDelay};
  if (SliderValue() == 1) {
    hasSwipe = true;
    SwipeStencilOnce();
  }
  co_await Seconds{kSecondSwipeCheckDelay};
  if (SliderValue() == 1 && !hasSwipe) {
    hasSwipe = true;
    SwipeStencilOnce();
  }
  // The bar can fill after both checks (the count runs a little behind the
  // cream): the stencil then goes on by itself rather than wait for a press,
  // though not behind the pause menu, where the player would not see it go.
  while (!hasSwipe && !isDragging && !StencilSentOn()) {
    co_await NextFrame{};
    if (SliderValue() == 1 && !isDragging && !GamePaused()) {
      hasSwipe = true;
      SwipeStencilOnce();
    }
  }
}

Vec3 DragHandler::PointerWorldPoint() {
  // The camera may be authored after the bottle, so it can be missing at creation.
  if (!myCam) myCam = Camera::main(runtime());
  if (!myCam) return Vec3(0);
  const Vec2 pointer = runtime().pointer().position;
  // An orthographic view gives the same x and y at any depth, while a perspective one needs the
  // distance at which to place the point.
  const float depth = myCam->orthographic ? 0.0f : mouseZDistance;
  return myCam->ScreenToWorldPoint(Vec3(pointer, depth));
}

void DragHandler::SetSeeThrough(const bool seeThrough) {
  Material* material = sunCreamMesh ? sunCreamMesh->material() : nullptr;
  if (!material) return;
  material->blend = seeThrough ? BlendMode::Transparent : BlendMode::Opaque;
  material->color.a = seeThrough ? kHeldBottleAlpha : 1.0f;
}

// The stream is shown, its marker placed and its paint sprayed together, so
// cream lands only while the player sees the stream.
void DragHandler::SetStreamActive(const bool active) {
  if (particle) {
    if (auto* controller = particle->GetComponent<ParticleController>())
      controller->set_enabled(active);
    if (auto* stream = particle->GetComponent<PaintStream>()) stream->set_enabled(active);
    particle->SetActive(active);
  }
  if (active) {
    PlaySound(runtime(), "cream_loop");
  } else {
    StopSound(runtime(), "cream_loop");
  }
  if (!active) SetActive(circle.get(), false);
}

void DragHandler::SwipeStencilOnce() {
  StencilHandOff* strip = TheStencilHandOff();
  if (!strip) return;
  const Ref<GameObject> stencil = strip->StencilOnBody();
  if (stencil == swipedStencil_.get()) return;
  swipedStencil_ = stencil;
  // A full bar shows the whole pattern: what the bar measures at the
  // vertices, the tan shows at every texel between them.
  PaintMask* mask = stencil ? stencil->GetComponentInChildren<PaintMask>(true) : nullptr;
  UVHandler* measurer = LevelMeasurer();
  if (mask && measurer && SliderValue() == 1) measurer->SettleCream(*mask);
  strip->HandStencilOff();
}

bool DragHandler::StencilSentOn() const {
  const StencilHandOff* strip = TheStencilHandOff();
  const GameObject* laid = strip ? strip->LaidStencil() : nullptr;
  return !laid || laid == swipedStencil_.get();
}

void ParticleController::Update() {
  const Ray ray{transform().position(), transform().up()};
  // On a miss within 10 units along the object's up axis, the marker stays where it last was.
  if (!Physics::Raycast(runtime(), ray, hit, kMarkerRayLength)) return;
  // Lifted along world y, whatever way the surface faces.
  if (circle) circle->transform().SetPosition(hit.point + Vec3(0, distance, 0));
}

}  // namespace suntan::game
