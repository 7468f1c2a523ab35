#include "stencils/interaction_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "flow/camera_controller.h"
#include "flow/services.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/paint/opening_spray.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/paint/paintable_texture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "stencils/referance_controller.h"
#include "stencils/stencil_controller.h"
#include "suncream/drag_handler.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

// Where a carried copy hovers over the body, as the scene's camera sees it.
constexpr float kCarryHeight = 1.748f;
constexpr float kCopyDepth = 0.488f;
constexpr float kCopyTilt = 73.624f;
// A finger ray that never meets the carry plane (the camera looking level
// with it) is followed this far along instead.
constexpr float kCarryFarthest = 50.0f;
// How far, in screen heights, a press on the raised stencil must move
// before it counts as a lift (towards the body) or a slide (along the strip).
constexpr float kLiftDecideDistance = 0.02f;
constexpr float kCarryLimitX = 4.0f;
constexpr float kGlideSpeedFactor = 1.3f;
constexpr float kLaidScale = 1.5f;
constexpr float kLaidArrival = 0.001f;
constexpr float kRejectedScale = 0.7f;
// How near its first hit a stream must land to cream a vertex, when the
// stream names no brush of its own.
constexpr float kLaidReach = 0.02f;
constexpr float kStripResetDelay = 2.0f;
constexpr float kEndGlideSpeedFactor = 4.0f;
constexpr float kEndArrival = 0.1f;
constexpr float kHideSwipedAfter = 1.2f;
constexpr float kPressRayLength = 100.0f;
// Past this finger distance a long slide is taken for a stray touch.
constexpr float kSlideJumpLimit = 3.0f;
constexpr float kSlideJumpAfter = 1.5f;
// A strip stencil stays the active one until another is this much nearer to
// the slot: with an even count two stencils stand equally near at the start,
// and a one-pixel slide must not swap them.
constexpr float kKeepActiveMargin = 0.04f;
// Pixels the finger slides the strip before the slide hint has been followed.
constexpr float kSlideHintDone = 24.0f;

// The main camera's screen-to-world point at `depth`, less the camera's position.
Vec3 CameraRelative(const Camera& camera, const Vec2 pointer, const float depth) {
  return camera.ScreenToWorldPoint(Vec3(pointer, depth)) - camera.transform().position();
}

}  // namespace

void InteractionController::Bind(TypeBuilder<InteractionController>& b) {
  SUNTAN_FIELD(b, targetStencilContainer);
  SUNTAN_FIELD(b, targetStencilPoint);
  SUNTAN_FIELD(b, stencilContainer);
  SUNTAN_FIELD(b, sunCreamStartPos);
  SUNTAN_FIELD(b, slideStencils);
  SUNTAN_FIELD(b, movableStencil);
  SUNTAN_FIELD(b, movableSunCream);
  SUNTAN_FIELD(b, timer);
  SUNTAN_FIELD(b, stencilSwipeSpeed);
  SUNTAN_FIELD(b, stencilMoveTargetSpeed);
  SUNTAN_FIELD(b, stencilMoveEndSpeed);
  SUNTAN_FIELD(b, slideSpeed);
  SUNTAN_FIELD(b, targetStencilDistance);
  SUNTAN_FIELD(b, sliderInteractionTime);
  SUNTAN_FIELD(b, stencilUpDistance);
  SUNTAN_FIELD(b, fingerOffset);
  SUNTAN_FIELD(b, currentStencil);
  SUNTAN_FIELD(b, isDropped);
  SUNTAN_FIELD(b, currentStencilObject);
  SUNTAN_FIELD(b, endStencilPoint);
  SUNTAN_FIELD(b, referance);
  SUNTAN_FIELD(b, destroyStencilContainer);
  SUNTAN_FIELD(b, swipeStencil);
  SUNTAN_FIELD(b, currentSwipe);
  SUNTAN_FIELD(b, activeStencilMark);
  SUNTAN_METHOD(b, SwipeStencil);
  SUNTAN_METHOD(b, MoveStencilToEndPoint);
}

void InteractionController::Awake() {
  instance = this;
  RegisterStencilHandOff(this, this);
}

void InteractionController::OnDestroy() {
  if (instance == this) instance = nullptr;
  UnregisterStencilHandOff(this);
}

void InteractionController::Start() {
  currentStencil = Stencil{};
  cameraController = CameraController::instance;
  swipeStencil = false;
  slideStencils = true;
}

void InteractionController::Update() {
  if (InState(GameStates::Finish)) return;
  // The strip shows its active stencil raised before the first slide, so
  // the very first press can lift it.
  if (InState(GameStates::StencilPuzzle) && slideStencils && !movableStencil)
    RaiseActiveStencil(false);
  if (!slideHintAsked_ && InState(GameStates::StencilPuzzle)) AskForSlideHint();
  const PointerState& pointer = runtime().pointer();
  if (pointer.pressed) Press();
  if (pointer.held && !Hold()) return;
  if (pointer.released) Release();
}

void InteractionController::Press() {
  const Vec2 position = runtime().pointer().position;
  firstPressPosForSwipe = position;
  movableStencil = false;
  const Camera* camera = Camera::main(runtime());
  if (!camera) return;
  const Ray ray = camera->ScreenPointToRay(position);
  startPoint = CameraRelative(*camera, position, 0);
  slideAnchored_ = false;
  moveStartPoint = startPoint;
  if (const Transform* strip = StencilStrip()) charStartPos = strip->position();

  RaycastHit hit;
  if (!Physics::Raycast(runtime(), ray, hit, kPressRayLength) || !hit.gameObject ||
      !hit.gameObject->CompareTag(kStencilTag))
    return;
  if (!slideStencils) {
    swipeStencil = false;
    slideStencils = true;
    timer = 0;
  }
  const StencilController* pressed = hit.gameObject->GetComponent<StencilController>();
  // No lift while a laid stencil waits for its hand-off, nor once the level
  // has all it needs: a press on the strip as it leaves would start another.
  // A stencil laid once lifts no more. The press itself lifts nothing: the
  // finger's way decides (DecideLift), so that a tap lays nothing and a
  // slide that starts on the raised stencil stays a slide.
  liftPending_ = timer > sliderInteractionTime && pressed && pressed->isStencilActive &&
                 !pressed->isUsed && !awaitingHandOff_ && StencilsLeft() &&
                 InState(GameStates::StencilPuzzle);
  liftPress_ = position;
  const Transform* parent = hit.gameObject->transform().parent();
  if (parent && parent->gameObject().name() == kLaidContainerName) {
    swipeStencil = true;
    slideStencils = false;
  }
}

bool InteractionController::Hold() {
  if (liftPending_) DecideLift();
  if (slideStencils) {
    SlideStencil();
    if (movableStencil) MoveStencil();
  } else if (movableStencil) {
    MoveStencil();
  } else if (!movableSunCream && !swipeStencil) {
    return false;
  }
  return true;
}

void InteractionController::Release() {
  liftPending_ = false;
  secondPressPosForSwipe = runtime().pointer().position;
  const Vec2 swipe = secondPressPosForSwipe - firstPressPosForSwipe;
  const float length = glm::length(swipe);
  currentSwipe = length > 0 ? swipe / length : Vec2(0);
  const bool downwards = currentSwipe.y < 0 && currentSwipe.x > -0.5f && currentSwipe.x < 0.5f;
  const Level* level = CurrentLevelRecord();
  if (downwards && level && !level->isMale && InState(GameStates::TakingOfShirt)) {
    SwipeSwimSuitOff();
  }
  if (movableStencil) DropStencil();
}

// Towards the body (the drop spot as the camera sees it) lifts; along the
// strip slides for the rest of the press.
void InteractionController::DecideLift() {
  const Camera* camera = Camera::main(runtime());
  if (!camera || !targetStencilPoint) {
    liftPending_ = false;
    return;
  }
  const Vec2 moved = runtime().pointer().position - liftPress_;
  const float needed = kLiftDecideDistance * runtime().screenSize().y;
  const Vec3 spot = DropSpot(UsedStencilCount());
  const Vec2 towards = Vec2(camera->WorldToScreenPoint(spot)) - liftPress_;
  const float length = glm::length(towards);
  const Vec2 up = length > 0 ? towards / length : Vec2(0, 1);
  const float along = glm::dot(moved, up);
  const float across = std::abs(moved.x * up.y - moved.y * up.x);
  if (along >= needed && along > across) {
    liftPending_ = false;
    stencilTimer = 0;
    slideStencils = false;
    movableStencil = true;
    swipeStencil = false;
  } else if (glm::length(moved) >= needed && across >= along) {
    liftPending_ = false;
  }
}

void InteractionController::SlideStencil() {
  if (!InState(GameStates::StencilPuzzle)) return;
  const float dt = time().deltaTime();
  timer += dt;
  const Camera* camera = Camera::main(runtime());
  Transform* container = stencilContainer.get();
  const std::optional<float> slideMax = SlideMax();
  if (!camera || !container || !slideMax) return;
  const Vec2 pointer = runtime().pointer().position;
  const float cameraX = camera->transform().position().x;

  endPoint = camera->ScreenToWorldPoint(Vec3(pointer, distanceCamToChar));
  endPoint.x -= cameraX;
  // The first slide frame after a press (or after the limit cleared the
  // reference) anchors it on the finger. A flag, not a reference of exactly
  // 0, says so: a finger at the camera's own x gives 0 too, and taking that
  // for "not anchored" would swallow the next frame's movement.
  if (!slideAnchored_) {
    if (startPoint.x == 0) startPoint.x = endPoint.x;
    charStartPos = container->localPosition();
    slideAnchored_ = true;
  }
  const float delta = endPoint.x - startPoint.x;
  if (delta > kSlideJumpLimit && timer > kSlideJumpAfter) return;

  // The strip moves in its parent's units; on a scaled strip a world-unit
  // finger delta is turned into those, so the strip keeps under the finger.
  const Transform* parent = container->parent();
  const float scale = parent && parent->lossyScale().x > 0 ? parent->lossyScale().x : 1.0f;
  const Vec3 p = container->localPosition();
  const float t = Clamp01(slideSpeed * dt);
  const float newX = p.x + delta / scale * t;
  const float m = *slideMax;
  if (-m < newX && newX < m) {
    container->SetLocalPosition(Vec3(newX, p.y, p.z));
    startPoint.x += (container->localPosition().x - charStartPos.x) * scale;
  } else {
    startPoint = camera->ScreenToWorldPoint(Vec3(pointer.x, distanceCamToChar, 0));
    startPoint.x -= cameraX;
    slideAnchored_ = false;
  }
  charStartPos = container->localPosition();
  RaiseActiveStencil(true);
  if (glm::distance(pointer, firstPressPosForSwipe) > kSlideHintDone)
    StopTutorialOf(TutorialTypes::SwipeStencil);
}

// The tick is for the finger: a strip moving by itself changes it silently.
void InteractionController::RaiseActiveStencil(const bool sliding) {
  // This lowers the strip's stencils to y = 0 and sets currentStencil.id, so raising the result
  // must come after it.
  const Ref<Transform> active = GetClosestStencil();
  if (!active) return;
  const Vec3 q = active->localPosition();
  active->SetLocalPosition(Vec3(q.x, stencilUpDistance, q.z));
  if (currentStencil.id != tickedStencil_) {
    // While tickedStencil_ is negative there is no earlier stencil to leave, so the first one
    // raised is recorded in silence.
    if (tickedStencil_ >= 0 && sliding) PlaySound(runtime(), "slide_tick");
    tickedStencil_ = currentStencil.id;
  }
  if (Transform* mark = activeStencilMark.get()) {
    const Vec3 m = mark->position();
    mark->SetPosition(Vec3(active->position().x, m.y, m.z));
  }
}

// Once, on the first level past the first whose strip holds a choice.
void InteractionController::AskForSlideHint() {
  slideHintAsked_ = true;
  const Transform* strip = stencilContainer.get();
  // CurrentLevel() is 0 without a HUD too: no hint then either.
  if (CurrentLevel() == 0 || !strip || strip->childCount() < 2) return;
  if (Preferences(runtime()).GetInt("SwipeStencil") == 1) return;
  StartTutorial(TutorialTypes::SwipeStencil);
}

GameObject* InteractionController::LaidStencil() const {
  GameObject* copy = currentStencilObject.get();
  const Transform* parent = copy ? copy->transform().parent() : nullptr;
  // Null for a copy still in the hand, which the glide of MoveStencil has not yet put under that
  // container.
  return parent && parent->gameObject().name() == kLaidContainerName ? copy : nullptr;
}

Vec3 InteractionController::CarryPoint(const Vec2 screen) const {
  const Camera* camera = Camera::main(runtime());
  if (!camera) return Vec3(0);
  const Ray ray = camera->ScreenPointToRay(screen);
  const Vec3 eye = camera->transform().position();
  // The finger is projected at the depth where its ray meets the carry
  // plane: the plane's own distance from the camera along that ray, so the
  // copy lies under the finger wherever it is on the screen.
  float along = kCarryFarthest;
  if (std::abs(ray.direction.y) > 1e-6f) {
    const float meets = (kCarryHeight - ray.origin.y) / ray.direction.y;
    if (meets > 0) along = std::min(meets, kCarryFarthest);
  }
  const Vec3 point = ray.origin + ray.direction * along;
  const float depth = glm::dot(point - eye, camera->transform().forward());
  return CameraRelative(*camera, screen, depth) + eye;
}

Vec3 InteractionController::DropSpot(const int order) const {
  if (!targetStencilPoint) return Vec3(0);
  const Vec3 target = targetStencilPoint->position();
  const Level* level = CurrentLevelRecord();
  if (!level || order < 0 || order >= static_cast<int>(level->dropSpots.size())) return target;
  Vec3 spot = target + level->dropSpots[static_cast<size_t>(order)];
  // The body curves away from the middle: a sheet at a spot of its own
  // floats as high above the skin under it as at the drop target, so the
  // cream through its opening keeps the opening's shape there too.
  GameObject* character = LevelCharacterObject();
  MeshCollider* body = character ? character->GetComponentInChildren<MeshCollider>() : nullptr;
  RaycastHit atTarget, atSpot;
  const Vec3 down(0, -1, 0);
  if (body && body->Raycast(Ray{target + Vec3(0, 1, 0), down}, kPressRayLength, atTarget) &&
      body->Raycast(Ray{Vec3(spot.x, target.y + 1, spot.z), down}, kPressRayLength, atSpot))
    spot.y += atSpot.point.y - atTarget.point.y;
  return spot;
}

// A drop must let go over the body: straight under the finger's carry
// point, where the copy comes down, lies skin. A character without a body
// collider (a test's) leaves it to the distance.
bool InteractionController::DropsOnBody(const Vec2 screen) const {
  GameObject* character = LevelCharacterObject();
  MeshCollider* body = character ? character->GetComponentInChildren<MeshCollider>() : nullptr;
  if (!body) return true;
  RaycastHit hit;
  return body->Raycast(Ray{CarryPoint(screen), Vec3(0, -1, 0)}, kPressRayLength, hit);
}

// More than a lookup: it clears the active flags, sets each child's local y to 0, then marks one
// stencil active and stores its index in currentStencil.id. An empty strip gives a null result and
// leaves the id as it was.
Ref<Transform> InteractionController::GetClosestStencil() {
  const Transform* container = stencilContainer.get();
  if (!container) return {};
  float best = std::numeric_limits<float>::infinity();
  Ref<Transform> result;
  int previous = -1;
  float previousDistance = std::numeric_limits<float>::infinity();
  for (int i = 0; i < container->childCount(); ++i) {
    Transform* child = container->GetChild(i);
    if (auto* controller = child->gameObject().GetComponent<StencilController>()) {
      if (controller->isStencilActive) previous = i;
      controller->isStencilActive = false;
    }
    // Lowered before measuring, so the raised stencil is compared at the same height as the
    // others.
    const Vec3 q = child->localPosition();
    child->SetLocalPosition(Vec3(q.x, 0, q.z));
    const Vec3 offset = child->position() - targetPosition;
    const float d = glm::length(offset);
    if (i == previous) previousDistance = d;
    if (d < best) {
      best = d;
      // The child index doubles as the index into the level's stencils in MakeCarriedCopy, so the
      // strip's children must be in that list's order.
      currentStencil.id = i;
      result = child;
    }
  }
  // With the best at 0.50, an active stencil at 0.53 keeps its place, being under 0.54; at 0.55
  // the nearer one takes over.
  if (previous >= 0 && previousDistance < best + kKeepActiveMargin) {
    currentStencil.id = previous;
    result = container->GetChild(previous);
  }
  if (result) {
    if (auto* controller = result->gameObject().GetComponent<StencilController>())
      controller->isStencilActive = true;
  }
  return result;
}

void InteractionController::MoveStencil() {
  if (!InState(GameStates::StencilPuzzle)) return;
  slideStencils = false;
  if (!isDropped) MakeCarriedCopy();
  const float dt = time().deltaTime();
  stencilTimer += dt;
  const Camera* camera = Camera::main(runtime());
  GameObject* copy = currentStencilObject.get();
  if (!isDropped || !camera || !copy) return;

  // Both the finger's point and the copy's are taken relative to the
  // camera; the camera looks down on the carry plane, so the screen's
  // vertical is the plane's z.
  const Vec3 eye = camera->transform().position();
  endPoint = CarryPoint(runtime().pointer().position) - eye;
  Transform& carried = copy->transform();
  const Vec3 p = carried.position();
  const float t = Clamp01(stencilSwipeSpeed * dt);
  const float newX = p.x + (endPoint.x - moveStartPoint.x) * t;
  if (-kCarryLimitX < newX && newX < kCarryLimitX) {
    const float newY = p.y + (kCarryHeight - p.y) * t;
    const float newZ = p.z + (endPoint.z - moveStartPoint.z) * t;
    carried.SetPosition(Vec3(newX, newY, newZ));
    moveStartPoint += carried.position() - charStartPos;
  }
  charStartPos = carried.position();
}

void InteractionController::MakeCarriedCopy() {
  // An empty strip, or a strip index the level has no record for, makes no
  // copy: the carry then moves nothing and its drop does nothing.
  const Ref<Transform> closest = GetClosestStencil();
  const Level* level = CurrentLevelRecord();
  const int index = currentStencil.id;
  if (!closest || !level || index < 0 || index >= static_cast<int>(level->stencils.size())) return;
  const Stencil& record = level->stencils[index];
  if (!record.stencilPref) {
    Log::Error("InteractionController: stencil " + std::to_string(index) + " has no template");
    return;
  }

  if (referance) referance->SetActive(true);
  if (ReferanceController* highlight = ReferanceController::instance.get())
    highlight->StartColorChange();
  isDropped = true;
  stencil = closest;
  StopTutorialOf(TutorialTypes::DragStencil);
  StopTutorialOf(TutorialTypes::SwipeStencil);
  GameObject* copy = runtime().Instantiate(*record.stencilPref, nullptr);
  currentStencilObject = copy;
  if (!copy) return;
  PlaySound(runtime(), "lift");
  StencilController* controller = copy->GetComponent<StencilController>();
  if (controller) {
    Stencil& own = controller->currentStencil;
    own.isCorrectStencil = record.isCorrectStencil;
    own.id = index;
    const int model = static_cast<int>(level->characterType);
    own.paintableUVCount = model >= 0 && model < static_cast<int>(own.characterUVCounts.size())
                               ? own.characterUVCounts[model]
                               : 0;
  }
  Transform& carried = copy->transform();
  carried.SetPosition(Vec3(stencil->position().x, kCarryHeight, kCopyDepth));
  carried.SetLocalScale(Vec3(1));
  if (controller && controller->shadow) controller->shadow->SetActive(false);
  carried.SetLocalEulerAngles(Vec3(kCopyTilt, 0, 0));
  charStartPos = carried.position();
  if (const Camera* camera = Camera::main(runtime()))
    moveStartPoint = carried.position() - camera->transform().position();
  layOrder_ = UsedStencilCount();
}

void InteractionController::DropStencil() {
  if (!isDropped) return;  // this carry made no copy
  isDropped = false;
  if (referance) referance->SetActive(false);
  if (ReferanceController* highlight = ReferanceController::instance.get())
    highlight->StopColorChange();
  GameObject* copy = currentStencilObject.get();
  if (!copy || !targetStencilPoint) return;

  // Where the finger let go decides, not where the copy has got to on its
  // way there: the copy settles at the finger's carry point.
  const Vec2 release = runtime().pointer().position;
  const float d = glm::distance(CarryPoint(release), DropSpot(layOrder_));
  if (!(d < targetStencilDistance) || !DropsOnBody(release)) {
    StartRoutine(MoveStencilStartPoint(&copy->transform()));
    SetGameState(GameStates::StencilPuzzle);
    PlaySound(runtime(), "drop_rejected");
    return;
  }
  LayStencil(*copy);
}

bool InteractionController::StencilsLeft() const {
  const Level* level = CurrentLevelRecord();
  return level && UsedStencilCount() < level->correctStencilCount;
}

// The stencils' baked counts hold for the drop target; at a spot of its own
// a stencil's opening exposes another part of the body, counted here where
// it will rest, without painting.
float InteractionController::CountAtSpot(GameObject& copy, const UVHandler& measurer,
                                         const Vec3 spot) {
  const PaintMask* mask = copy.GetComponentInChildren<PaintMask>(true);
  const PaintableTexture* body = measurer.paintableTexture.get();
  const Mesh* mesh = measurer.PaintedMesh();
  if (!mask || !body || !mesh || !targetStencilContainer) return 0;
  Transform& placed = copy.transform();
  Transform* parent = placed.parent();
  const Vec3 position = placed.position();
  const Quat rotation = placed.rotation();
  const Vec3 scale = placed.localScale();
  placed.SetParent(targetStencilContainer.get(), true);
  RestOnTarget(placed, *targetStencilPoint, spot);
  // What the held bottle's slanted stream reaches through the opening, not
  // what lies straight under it: where the sheet stands off the skin or the
  // skin slopes away, part of that is never creamed and the bar could not
  // fill.
  const CameraController* cameras = cameraController.get();
  const GameObject* bottleObject = cameras ? cameras->sunCream.get() : nullptr;
  const DragHandler* bottle = bottleObject ? bottleObject->GetComponent<DragHandler>() : nullptr;
  const PaintStream* stream =
      bottle && bottle->particle ? bottle->particle->GetComponent<PaintStream>() : nullptr;
  const int count = bottle ? CountVerticesReachedThroughOpening(
                                 *body, *mask, mesh->uvs, bottle->HeldStreamDirection(),
                                 stream ? stream->radius : kLaidReach)
                           : CountVerticesUnderOpening(*body, *mask, mesh->uvs);
  placed.SetParent(parent, true);
  placed.SetPosition(position);
  placed.SetRotation(rotation);
  placed.SetLocalScale(scale);
  return static_cast<float>(count);
}

void InteractionController::LayStencil(GameObject& copy) {
  awaitingHandOff_ = true;
  PlaySound(runtime(), "drop_laid");
  Vibrate(runtime(), 30);
  StencilController* laid = copy.GetComponent<StencilController>();
  if (UVHandler* measurer = LevelMeasurer()) {
    if (laid && targetStencilPoint && DropSpot(layOrder_) != targetStencilPoint->position())
      laid->currentStencil.paintableUVCount = CountAtSpot(copy, *measurer, DropSpot(layOrder_));
    measurer->currentStencil = laid;
    measurer->StopCheckTexture();
    measurer->CheckTexture();
  }
  // The laid stencil now keeps the cream off the skin it covers. Lying on
  // the skin it casts no shadow: the sun would shift the light patch of its
  // opening off the opening and the cream seen through it would look grey.
  if (PaintMask* mask = copy.GetComponentInChildren<PaintMask>(true)) mask->set_enabled(true);
  for (MeshRenderer* renderer : copy.GetComponentsInChildren<MeshRenderer>(true))
    renderer->castShadows = false;
  if (const Level* level = CurrentLevelRecord())
    SetStageText(std::to_string(UsedStencilCount() + 1) + "/" +
                 std::to_string(level->correctStencilCount));
  if (stencil)
    if (StencilController* strip = stencil->gameObject().GetComponent<StencilController>())
      strip->ShowUsed();
  if (laid && !laid->currentStencil.isCorrectStencil) {
    laid->ShowWrong();
    PlaySound(runtime(), "drop_rejected");
    Vibrate(runtime(), 120);
  }
  StartRoutine(MoveStencil(&copy.transform(), targetStencilPoint, DropSpot(layOrder_),
                           stencilMoveTargetSpeed, kLaidArrival));
  SetGameState(GameStates::SunCreamPaint);
  if (CameraController* cameras = cameraController.get()) {
    cameras->MoveObject(cameras->sunCream, cameras->sunCreamIn, cameras->moveSunCream,
                        cameras->sunCreamMoveTime, kPropMoveWait);
    if (cameras->sunCreamCollider) cameras->sunCreamCollider->set_enabled(true);
    cameras->MoveObject(cameras->stencilBG, cameras->stencilsBGOut, cameras->moveStencilsBG,
                        cameras->stencilsBGMoveTime, kPropMoveWait);
  }
  StartRoutine(ResetStencilContainer());
  if (OnFirstLevel() && Preferences(runtime()).GetInt("DragSunCream") != 1) {
    StopTutorial();
    StartTutorial(TutorialTypes::DragSunCream);
  }
}

Routine InteractionController::MoveStencil(Ref<Transform> stencil,
                                           Ref<Transform> targetStencilPoint, const float speed,
                                           const float minDistance) {
  const Vec3 spot = targetStencilPoint ? targetStencilPoint->position() : Vec3(0);
  return MoveStencil(std::move(stencil), std::move(targetStencilPoint), spot, speed, minDistance);
}

Routine InteractionController::MoveStencil(Ref<Transform> stencil,
                                           Ref<Transform> targetStencilPoint, const Vec3 spot,
                                           const float speed, const float minDistance) {
  if (!stencil || !targetStencilPoint) co_return;
  stencil->SetParent(targetStencilContainer.get(), true);
  stencil->SetRotation(targetStencilPoint->rotation());
  const Vec3 endPosition = spot;
  while (glm::distance(stencil->position(), endPosition) > minDistance) {
    const float t = Clamp01(time().deltaTime() * speed * kGlideSpeedFactor);
    stencil->SetLocalScale(Lerp(stencil->localScale(), targetStencilPoint->localScale(), t));
    stencil->SetPosition(Lerp(stencil->position(), endPosition, t));
    co_await NextFrame{};
    if (!stencil || !targetStencilPoint) co_return;
  }
  RestOnTarget(*stencil, *targetStencilPoint, endPosition);
}

void InteractionController::RestOnTarget(Transform& stencil, const Transform& targetStencilPoint) {
  RestOnTarget(stencil, targetStencilPoint, targetStencilPoint.position());
}

void InteractionController::RestOnTarget(Transform& stencil, const Transform& targetStencilPoint,
                                         const Vec3 spot) {
  stencil.SetRotation(targetStencilPoint.rotation());
  stencil.SetLocalPosition(spot);
  stencil.SetLocalScale(Vec3(kLaidScale));
}

// Takes a rejected copy away at constant speed: 2 units at a speed of 4 last about half a second.
// MoveTowards does not overshoot, so the loop can end by comparing positions. The copy is switched
// off at the end, not destroyed.
Routine InteractionController::MoveStencilStartPoint(Ref<Transform> stencil) {
  if (!stencil || !destroyStencilContainer) co_return;
  stencil->SetParent(destroyStencilContainer.get(), true);
  stencil->SetRotation(destroyStencilContainer->rotation());
  const Vec3 endPosition(0);
  while (!Approximately(stencil->localPosition(), endPosition)) {
    const float step = time().deltaTime() * stencilMoveTargetSpeed;
    stencil->SetLocalScale(MoveTowards(stencil->localScale(), Vec3(kRejectedScale), step));
    stencil->SetLocalPosition(MoveTowards(stencil->localPosition(), endPosition, step));
    co_await NextFrame{};
    if (!stencil) co_return;
  }
  stencil->gameObject().SetActive(false);
}

Routine InteractionController::ResetStencilContainer() {
  co_await Seconds{kStripResetDelay};
  // The wait leaves the strip where it was while the stencil is being laid; resetting at once
  // would make it jump.
  if (stencilContainer) stencilContainer->SetLocalPosition(Vec3(0));
}

// The reference card of a correct stencil once it is done: the level's
// cards follow its correct stencils in strip order.
void InteractionController::TickReferenceCard() {
  const GameObject* laid = LaidStencil();
  const StencilController* done = laid ? laid->GetComponent<StencilController>() : nullptr;
  const Level* level = CurrentLevelRecord();
  if (!done || !level || !done->currentStencil.isCorrectStencil) return;
  const int id = done->currentStencil.id;
  if (id < 0 || id >= static_cast<int>(level->stencils.size())) return;
  const auto correctBefore = std::count_if(level->stencils.begin(), level->stencils.begin() + id,
                                           [](const Stencil& s) { return s.isCorrectStencil; });
  TickRefImage(static_cast<int>(correctBefore));
}

bool InteractionController::ReferenceCardTicked(const int card) {
  return RefImageTicked(card);
}

void InteractionController::SwipeStencil() {
  awaitingHandOff_ = false;
  TickReferenceCard();
  ChangeStage();
  CountUsedStencil();
  SetGameState(GameStates::StencilPuzzle);
  CameraController* cameras = cameraController.get();
  if (cameras) {
    cameras->MoveObject(cameras->sunCream, cameras->sunCreamOut, cameras->moveSunCream,
                        cameras->sunCreamMoveTime, kPropMoveWait);
    if (cameras->sunCreamCollider) cameras->sunCreamCollider->set_enabled(false);
  }
  const Level* level = CurrentLevelRecord();
  const bool stencilsLeft = level && UsedStencilCount() < level->correctStencilCount;
  if (stencilsLeft) {
    if (cameras)
      cameras->MoveObject(cameras->stencilBG, cameras->stencilsBGIn, cameras->moveStencilsBG,
                          cameras->stencilsBGMoveTime, kPropMoveWait);
    swipeStencil = false;
    slideStencils = true;
  } else {
    CompleteStages();
  }
  swipeStencil = false;
}

void InteractionController::HandStencilOff() {
  swipeStencil = true;
  SwipeStencil();
}

void InteractionController::MoveStencilToEndPoint() {
  PlaySound(runtime(), "stencil_swipe");
  const Ref<Transform> swiped =
      currentStencilObject ? Ref<Transform>(&currentStencilObject->transform()) : Ref<Transform>();
  StartRoutine(MoveStencil(swiped, endStencilPoint, stencilMoveEndSpeed * kEndGlideSpeedFactor,
                           kEndArrival));
  // Runs on its own clock: the stencil is hidden after kHideSwipedAfter seconds whether or not the
  // glide has arrived.
  closeSwipedStencil = StartRoutine(CloseSwipedStencil(currentStencilObject));
  slideStencils = false;
  movableStencil = false;
  // The next lift again needs the strip held long enough first.
  timer = 0;
}

// Holds its own reference, so a new copy stored in currentStencilObject meanwhile is not the one
// hidden.
Routine InteractionController::CloseSwipedStencil(Ref<GameObject> swipedStencil) {
  co_await Seconds{kHideSwipedAfter};
  if (swipedStencil) swipedStencil->SetActive(false);
}

}  // namespace suntan::game
