/*
 * Takes the character through a level: the swimsuit comes off, the stencil stage opens, a tanning
 * step follows a stencil, and a happy or sad ending plays. Work that lasts over several frames
 * runs in routines that can wait on one another, and plain methods start them. A swipe enters
 * through SwipeSwimSuitOff and BlendSwimSuit, a male level through StartGameMale, and both arrive
 * at the same stencil stage. The handles of these two entries double as run-once guards, so
 * neither can be repeated on the same component.
 */
#include "character/character_controller.h"

#include <array>
#include <cmath>

#include "flow/camera_controller.h"
#include "flow/level_now.h"
#include "flow/services.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/paint/gradual_fade.h"
#include "platform/render/animator.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

constexpr int kSwimSuitShapes = 4;
// Target weights by shape index. They must be whole numbers, because StepSwimSuitShape stores
// truncated weights and compares them exactly.
constexpr std::array<float, kSwimSuitShapes> kSwimSuitOff = {100, 60, 0, 100};
constexpr std::array<float, kSwimSuitShapes> kSwimSuitPlayBlend = {0, 0, 0, 100};
// Equal to kPropMoveWait, so the level slider sets off as the camera and the stencil background
// start to move.
constexpr float kLevelSliderWait = 0.5f;
constexpr float kFadeTime = 1.5f;
constexpr float kFinishCameraMoveTime = 1.1f;
// Share of the remaining turn covered per second: at 60 frames a second each frame closes 3/60, or
// 5%, of what is left, so the turn slows as it nears the front.
constexpr float kTurnToFrontRate = 3;

// Camera to the stencil view and the stencil background in, after half a second.
void OpenStencilStage(CameraController& cameras) {
  // The two moves use separate handle slots, so they run side by side; sharing one slot would make
  // the second replace the first.
  cameras.MoveObject(cameras.camera, cameras.zoomInRef, cameras.moveCamera, cameras.camMoveTime,
                     kPropMoveWait);
  cameras.MoveObject(cameras.stencilBG, cameras.stencilsBGIn, cameras.moveStencilsBG,
                     cameras.stencilsBGMoveTime, kPropMoveWait);
}

// One frame of a swimsuit shape's blend: `j` moves towards `target` and the
// shape takes its whole-number part. False once the shape stands on its target
// (or the swimsuit has no such shape), so the next shape goes on in this frame.
bool StepSwimSuitShape(SkinnedMeshRenderer* swimSuit, const int shape, const float target, float& j,
                       const float maxStep) {
  if (!swimSuit || shape >= swimSuit->blendShapeCount()) return false;
  // MoveTowards lands on the target itself, so the exact comparison ends the blend. A target of
  // 60.5 would be stored as 60 and never match, leaving the caller looping.
  if (swimSuit->GetBlendShapeWeight(shape) == target) return false;
  j = MoveTowards(j, target, maxStep);
  swimSuit->SetBlendShapeWeight(shape, std::trunc(j));
  return true;
}

// Does nothing when the body is unset or carries no GradualFade.
void SetGradualFade(const Ref<GameObject>& body, const bool on) {
  if (GradualFade* fade = body ? body->GetComponent<GradualFade>() : nullptr) fade->set_enabled(on);
}

}  // namespace

// The routine handles and cameraController are not registered here; the code fills them at run
// time.
void CharacterController::Bind(TypeBuilder<CharacterController>& b) {
  SUNTAN_FIELD(b, body);
  SUNTAN_FIELD(b, uVHandler);
  SUNTAN_FIELD(b, swimSuitBlendTime);
  SUNTAN_FIELD(b, swimSuitSpeed);
  SUNTAN_FIELD(b, gameSwimSuit);
  SUNTAN_FIELD(b, finishSwimSuit);
  SUNTAN_FIELD(b, hairRender);
  SUNTAN_FIELD(b, swimSuitMeshRenderer);
  SUNTAN_FIELD(b, finishSwimSuitRender);
  SUNTAN_METHOD(b, BlendSwimSuit);
  SUNTAN_METHOD(b, StartGameMale);
  SUNTAN_METHOD(b, ResetSwimSuit);
  SUNTAN_METHOD(b, StartAnimation);
}

void CharacterController::Start() {
  cameraController = CameraController::instance;
}

void CharacterController::BlendSwimSuit() {
  // The handle still counts as started after the routine has finished, so a second swipe neither
  // replays the blend nor reopens the stage.
  if (WasStarted(startBlendSwimSuit)) return;
  startBlendSwimSuit = StartRoutine(StartBlendSwimSuit());
  StopTutorial();
}

Routine CharacterController::StartBlendSwimSuit() {
  for (int shape = 0; shape < kSwimSuitShapes; ++shape) {
    // Shapes blend one after another, each counted up from 0. At speed 300 and 60 frames a second
    // a step is 5, so the first shape needs about 20 frames to reach 100, the second about 12 to
    // reach 60, and the third, if already at 0, none.
    float j = 0;
    while (StepSwimSuitShape(swimSuitMeshRenderer.get(), shape, kSwimSuitOff[shape], j,
                             time().deltaTime() * swimSuitSpeed))
      co_await NextFrame{};
  }
  SetGameState(GameStates::StencilPuzzle);
  if (OnFirstLevel() && Preferences(runtime()).GetInt("DragStencil") != 1)
    StartTutorial(TutorialTypes::DragStencil);
  if (CameraController* cameras = cameraController.get()) OpenStencilStage(*cameras);
  co_await Seconds{kLevelSliderWait};
  StartRoutine(SlideLevelSlider(Vec3(0)));
}

Routine CharacterController::PlayBlendSwimSuit() {
  for (int shape = 0; shape < kSwimSuitShapes; ++shape) {
    // Counting from 0 makes a shape with target 0 drop there in a single step, whatever its
    // weight. From weights 100, 60, 0, 100 the first two shapes take one frame each and the others
    // none.
    float j = 0;
    while (StepSwimSuitShape(swimSuitMeshRenderer.get(), shape, kSwimSuitPlayBlend[shape], j,
                             time().deltaTime() * swimSuitSpeed * 2))
      co_await NextFrame{};
  }
}

void CharacterController::StartGameMale() {
  // Called during the level set-up, before this component's own first frame.
  cameraController = CameraController::instance;
  if (WasStarted(startGameMale)) return;
  startGameMale = StartRoutine(_StartGameMale());
}

// The state is the level start's to set (LevelController.StartLevel).
Routine CharacterController::_StartGameMale() {
  if (CameraController* cameras = cameraController.get()) OpenStencilStage(*cameras);
  co_await Seconds{kLevelSliderWait};
  StartRoutine(SlideLevelSlider(Vec3(0)));
}

Routine CharacterController::StartBodyChanging() {
  // The texture check has to finish before the fade starts, and the fade before the stages are
  // judged, so each is awaited in turn.
  if (UVHandler* measurer = uVHandler.get()) co_await StartRoutine(measurer->CheckTextureCo());
  SetGradualFade(body, true);
  co_await StartRoutine(StopGraduallyFade());
  if (StagesCompleted()) {
    if (UVHandler* measurer = uVHandler.get()) measurer->StopCheckTexture();
    DoneStage();
  }
}

// Holds the fade on for kFadeTime, then switches it off; StartBodyChanging waits for it before it
// can end the stage.
Routine CharacterController::StopGraduallyFade() {
  co_await Seconds{kFadeTime};
  SetGradualFade(body, false);
}

void CharacterController::ResetSwimSuit() {
  if (SkinnedMeshRenderer* swimSuit = swimSuitMeshRenderer.get()) {
    for (int shape = 0; shape < kSwimSuitShapes; ++shape) swimSuit->SetBlendShapeWeight(shape, 0);
  }
  if (gameSwimSuit) gameSwimSuit->SetActive(false);
  if (finishSwimSuit) finishSwimSuit->SetActive(true);
}

Routine CharacterController::DoneEndActions() {
  if (UVHandler* measurer = uVHandler.get()) co_await StartRoutine(measurer->ShowBodyTattoo());
  StartAnimation();
}

void CharacterController::StartAnimation() {
  // Uses the camera's own slot with no wait, so a camera move still under way is replaced at once.
  if (CameraController* cameras = cameraController.get())
    cameras->MoveObject(cameras->camera, cameras->zoomOutFinishRef, cameras->moveCamera,
                        kFinishCameraMoveTime, 0);
  const Level* level = CurrentLevelRecord();
  // Without a level record the swimsuit is left as it is, the same as on a male level.
  if (level && !level->isMale) ResetSwimSuit();
  StartRoutine(PlayAnimation(Score() * 100 > 0 ? "Happy" : "Sad"));
}

// The name is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
Routine CharacterController::PlayAnimation(const std::string animationName) {
  const Quat front = Identity();
  if (Animator* animator = gameObject().GetComponent<Animator>()) {
    animator->set_enabled(true);
    animator->SetTrigger(animationName);
  }
  bool confettiMade = false;
  // Turns towards the parent's own orientation. A character already facing that way skips the
  // loop, confetti included.
  while (!Approximately(transform().localRotation(), front)) {
    transform().SetLocalRotation(
        Slerp(transform().localRotation(), front, time().deltaTime() * kTurnToFrontRate));
    if (transform().localRotation().x < 1 && !confettiMade) {
      if (Score() > 0) MakeConfetti();
      confettiMade = true;
    }
    co_await NextFrame{};
  }
}

float CharacterController::Score() {
  return LaidStencilScore();
}

// The sunbather's part of the level now.

UVHandler* LevelMeasurer() {
  const auto* character = LevelCharacter<CharacterController>();
  return character ? character->uVHandler.get() : nullptr;
}

// True means a character was there to receive the swipe, not that a blend began: a repeated swipe
// also returns true.
bool SwipeSwimSuitOff() {
  CharacterController* character = LevelCharacter<CharacterController>();
  if (!character) return false;
  PlaySound(character->runtime(), "swimsuit_swipe");
  character->BlendSwimSuit();
  return true;
}

}  // namespace suntan::game
