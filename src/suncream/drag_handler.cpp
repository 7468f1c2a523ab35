#include "suncream/drag_handler.h"

#include "character/character_controller.h"
#include "flow/camera_controller.h"
#include "flow/feedback.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "stencils/interaction_controller.h"
#include "stencils/target_stencil_container_controller.h"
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

float SliderValue() {
  const CanvasController* canvas = CanvasController::instance.get();
  return canvas ? canvas->sliderValue : 0.0f;
}

int CurrentLevel() {
  const CanvasController* canvas = CanvasController::instance.get();
  return canvas ? canvas->currentLevel : 0;
}

bool IsVideoRecord() {
  const CanvasController* canvas = CanvasController::instance.get();
  return canvas && canvas->isVideoRecord;
}

void SetActiveStencilCollider(const bool value) {
  if (TargetStencilContainerController* container =
          TargetStencilContainerController::instance.get())
    container->SetActiveStencilCollider(value);
}

void SetActive(const Ref<GameObject>& object, const bool active) {
  if (object) object->SetActive(active);
}

UVHandler* CharacterMeasurer() {
  const LevelCreater* creater = LevelCreater::instance.get();
  const auto* character = creater && creater->character
                              ? creater->character->GetComponent<CharacterController>()
                              : nullptr;
  return character ? character->uVHandler.get() : nullptr;
}

}  // namespace

void DragHandler::Awake() {
  myCam = Camera::main(runtime());
  startPos = transform().localPosition();
  startRot = transform().localRotation();
  sunCreamMesh = gameObject().GetComponent<SkinnedMeshRenderer>();
}

void DragHandler::Update() {
  if (isDragging) DragObject();
  ShowDoneButton();
}

// "Done" is there only while it has something to send on: a laid stencil
// with some cream on it, the bottle let go.
void DragHandler::ShowDoneButton() {
  const CanvasController* canvas = CanvasController::instance.get();
  GameObject* done = canvas ? canvas->doneButton.get() : nullptr;
  if (!done) return;
  const bool show = !isDragging && !StencilSentOn() && SliderValue() > 0;
  if (done->activeSelf() != show) done->SetActive(show);
}

void DragHandler::SendStencilOn() {
  if (isDragging || StencilSentOn() || SliderValue() <= 0) return;
  // The count stops where it is: what was creamed is what the stencil scores.
  if (UVHandler* measurer = CharacterMeasurer()) measurer->StopCheckTexture();
  SwipeStencilOnce();
}

void DragHandler::OnPointerDown() {
  if (SliderValue() >= 1) return;
  if (goingHome_) {
    // Grabbed again on its way home: the glide stops, or it would pull the
    // bottle away from the finger, and home stays where the bottle rests.
    StopRoutine(glideHome_);
    goingHome_ = false;
  } else if (CameraController* cameras = CameraController::instance.get();
             cameras && cameras->moveSunCream.running() && cameras->sunCreamIn &&
             cameras->sunCream.get() == &gameObject()) {
    // Caught while it is still coming in: home is where it comes to rest,
    // not wherever the finger met it (off the screen's edge, where no press
    // could reach it again), and the finger takes over the move.
    cameras->StopRoutine(cameras->moveSunCream);
    startPos = cameras->sunCreamIn->localPosition();
    startRot = cameras->sunCreamIn->localRotation();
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
  if (CurrentLevel() == 0) {
    if (CanvasController* canvas = CanvasController::instance.get()) canvas->StopTutorial();
  }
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
  LevelController::SetGameState(GameStates::StencilPuzzle);
  SetActiveStencilCollider(true);
  isDragging = false;
  if (SliderValue() >= 1) {
    const CameraController* cameras = CameraController::instance.get();
    if (cameras && cameras->sunCreamCollider) cameras->sunCreamCollider->set_enabled(false);
  }
  glideHome_ = StartRoutine(MoveSunCreamStartPos());
  StopRotate();
  rotate = StartRoutine(Rotate(startRot));
}

void DragHandler::DragObject() {
  if (CurrentLevel() != 0) LevelController::SetGameState(GameStates::SunCreamPaint);
  const Vec3 point = PointerWorldPoint();
  transform().SetLocalPosition(
      Vec3(point.x - startXPos, point.z - startZPos + objectUpDistance, kHeldLocalZ));
}

Routine DragHandler::Rotate(const Quat targetRotation) {
  while (!Approximately(transform().localRotation(), targetRotation)) {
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
    sunCreamMesh->SetBlendShapeWeight(kCreamBlendShape, std::trunc(change));
    co_await NextFrame{};
  }
}

Routine DragHandler::SetActiveParticle() {
  co_await Seconds{kStreamDelay};
  if (!isDragging) co_return;
  SetActive(circle, !IsVideoRecord());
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
  // cream): the stencil then goes on by itself rather than wait for a press.
  while (!hasSwipe && !isDragging && !StencilSentOn()) {
    co_await NextFrame{};
    if (SliderValue() == 1 && !isDragging) {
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
  const float depth = myCam->orthographic ? 0.0f : mouseZDistance;
  return myCam->ScreenToWorldPoint(Vec3(pointer, depth));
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
  if (!active) SetActive(circle, false);
}

void DragHandler::SwipeStencilOnce() {
  InteractionController* interaction = InteractionController::instance.get();
  if (!interaction) return;
  const Ref<GameObject> stencil = interaction->currentStencilObject;
  if (stencil == swipedStencil_.get()) return;
  swipedStencil_ = stencil;
  // A full bar shows the whole pattern: what the bar measures at the
  // vertices, the tan shows at every texel between them.
  PaintMask* mask = stencil ? stencil->GetComponentInChildren<PaintMask>(true) : nullptr;
  UVHandler* measurer = CharacterMeasurer();
  if (mask && measurer && SliderValue() == 1) measurer->SettleCream(*mask);
  interaction->swipeStencil = true;
  interaction->SwipeStencil();
}

bool DragHandler::StencilSentOn() const {
  const InteractionController* interaction = InteractionController::instance.get();
  const GameObject* laid = interaction ? interaction->LaidStencil() : nullptr;
  return !laid || laid == swipedStencil_.get();
}

void ParticleController::Update() {
  const Ray ray{transform().position(), transform().up()};
  if (!Physics::Raycast(runtime(), ray, hit, kMarkerRayLength)) return;
  if (circle) circle->transform().SetPosition(hit.point + Vec3(0, distance, 0));
}

}  // namespace suntan::game
