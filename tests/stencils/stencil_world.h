#pragma once

#include <string>

#include "flow/game_world.h"
#include "flow/stage_controller.h"
#include "platform/paint/gradual_fade.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_types.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_types.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "stencils/interaction_controller.h"
#include "stencils/referance_controller.h"
#include "stencils/target_stencil_container_controller.h"

namespace suntan::game::testing {

// The game scene of GameWorld with the stencil puzzle added: a camera facing
// the strip from the front, the laid-stencil container, the drop target and
// the highlight. Stencils carry a box collider, a shadow and a paint mask;
// the female character an animator and a gradual fade on her body.
struct StencilWorld : GameWorld {
  static constexpr float kDt = 1.0f / 60.0f;

  StencilWorld() {
    RegisterPhysicsTypes(registry);
    RegisterPaintTypes(registry);
    store().SetInt("currentLevel", 1);  // past the first-level tutorials
    DressTemplates();
    // The builder keeps a pointer to this world, so a copied or moved world would still build into
    // the first one.
    runtime.SetSceneBuilder(
        [this](Runtime&, int index) {
          if (index != 1) return false;
          BuildGameScene();
          BuildStencilPuzzle();
          return true;
        },
        2);
  }

  void DressTemplates() {
    GameObject& stencil = *stencilTemplate;
    stencil.AddComponent<BoxCollider>()->size = Vec3(0.16f, 0.16f, 0.02f);
    GameObject& shadow = runtime.CreateTemplateObject("Shadow", &stencil.transform());
    stencil.GetComponent<StencilController>()->shadow = &shadow;
    stencil.AddComponent<PaintMask>()->set_enabled(false);

    GameObject& female = *characterTemplates[0];
    auto* animator = female.AddComponent<Animator>();
    // Both reactions hold the scale at 1 between their two keys, so they can be played without
    // changing the figure.
    for (const char* reaction : {"Happy", "Sad"}) {
      AnimationClip clip;
      clip.name = reaction;
      clip.trigger = reaction;
      clip.tracks.push_back({"", AnimatedProperty::Scale, {{0, Vec3(1)}, {1, Vec3(1)}}});
      animator->clips.push_back(clip);
    }
    animator->set_enabled(false);
    GameObject& body = runtime.CreateTemplateObject("Body", &female.transform());
    body.AddComponent<GradualFade>()->set_enabled(false);
    female.GetComponent<CharacterController>()->body = &body;
    SkinnedMeshRenderer* swimSuit =
        female.GetComponent<CharacterController>()->swimSuitMeshRenderer.get();
    // One triangle is enough to carry the four named shapes. Their offsets are zero, one for each
    // of the three vertices, so a weight can change without moving the mesh.
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    mesh->indices = {0, 1, 2};
    for (const char* shape : {"Top", "Straps", "Side", "Bottom"})
      mesh->blendShapes.push_back({shape, std::vector<Vec3>(3, Vec3(0)), {}});
    swimSuit->mesh = mesh;
  }

  void BuildStencilPuzzle() {
    GameObject& cameraObject = runtime.CreateObject("MainCamera");
    cameraObject.set_tag("MainCamera");
    // Looking down on the carry plane over the drop target, the strip near
    // the screen's bottom, as the game's stage camera does.
    cameraObject.transform().SetPosition(Vec3(0, 4, -2));
    cameraObject.transform().SetLocalEulerAngles(Vec3(50, 0, 0));
    cameraObject.AddComponent<Camera>();

    LevelCreater& creater = *runtime.Find("LevelCreater")->GetComponent<LevelCreater>();
    creater.stencilContainer->SetPosition(Vec3(0, 1.071f, -1.382f));

    GameObject& laid = runtime.CreateObject("TargetStencilContainer");
    laid.AddComponent<TargetStencilContainerController>();
    GameObject& target = runtime.CreateObject("TargetStencilPoint");
    target.transform().SetPosition(Vec3(0, 1.748f, 1.748f));
    GameObject& end = runtime.CreateObject("EndStencilPoint");
    end.transform().SetPosition(Vec3(2, 2, 1));
    GameObject& destroy = runtime.CreateObject("DestroyStencilContainer");
    destroy.transform().SetPosition(Vec3(0, 0.5f, -2));
    GameObject& highlight = runtime.CreateObject("Referance");
    highlight.AddComponent<MeshRenderer>()->materials.push_back(std::make_shared<Material>());
    auto* pulse = highlight.AddComponent<ReferanceController>();
    pulse->duration = 1;
    pulse->smoothness = 0.25f;
    pulse->startColorAlpha = 0.8f;
    highlight.SetActive(false);

    GameObject& inputObject = runtime.CreateObject("InteractionController");
    auto* input = inputObject.AddComponent<InteractionController>();
    input->targetStencilContainer = &laid.transform();
    input->targetStencilPoint = &target.transform();
    input->stencilContainer = creater.stencilContainer;
    input->endStencilPoint = &end.transform();
    input->destroyStencilContainer = &destroy.transform();
    input->referance = &highlight;
    input->stencilSwipeSpeed = 10;
    input->stencilMoveTargetSpeed = 4;
    input->stencilMoveEndSpeed = 1.5f;
    input->slideSpeed = 12;
    input->targetStencilDistance = 0.3f;
    input->sliderInteractionTime = sliderInteractionTime;
    input->stencilUpDistance = 0.05f;

    GameObject& stagesObject = runtime.CreateObject("StageController");
    auto* stages = stagesObject.AddComponent<StageController>();
    stages->interactionController = input;
    stages->lightEffect = &runtime.CreateObject("LightEffect");
    stages->lightEffect->SetActive(false);

    GameObject& canvas = *runtime.Find("Canvas");
    CanvasController& hud = *canvas.GetComponent<CanvasController>();
    hud.timer = &Child(*runtime.Find("Canvas/GamePanel"), "Timer");
    hud.timer->SetActive(false);
    hud.doneButton = &Child(*runtime.Find("Canvas/GamePanel"), "DoneButton");
    GameObject& confetti = runtime.CreateTemplateObject("Confetti");
    hud.confetti = &confetti;

    GameObject& cameras = *runtime.Find("CameraController");
    auto* collider = Child(cameras, "SunCreamCollider").AddComponent<BoxCollider>();
    collider->set_enabled(false);
    cameras.GetComponent<CameraController>()->sunCreamCollider = collider;
  }

  // --- the pointer --------------------------------------------------------

  Vec2 ScreenOf(const Vec3& world) const {
    return Vec2(Camera::main(const_cast<Runtime&>(runtime))->WorldToScreenPoint(world));
  }
  // One frame with the pointer as it stands.
  void Frame() {
    runtime.SetPointer(pointer);
    runtime.Step(kDt);
  }
  void Run(const int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  void Press(const Vec2 screen) {
    pointer = {true, screen};
    Frame();
  }
  void Hold(const Vec2 screen, const int frames = 1) {
    pointer.position = screen;
    Run(frames);
  }
  void Release() {
    pointer.down = false;
    Frame();
  }
  // Builds the game scene and runs its first frame (the level set-up).
  void Begin() {
    LoadGame();
    Frame();
  }
  void Tap(const Vec2 screen) {
    Press(screen);
    Release();
  }
  // Holds the strip under the finger for `frames` frames: the slide time grows.
  void Slide(const int frames) {
    const Vec2 at = ScreenOf(Strip(0).position());
    Press(at);
    Hold(at, frames);
    Release();
  }
  // A press on the active stencil and a short drag towards the body: the
  // carry begins at the drag.
  void PressAndDragUp() {
    const Vec2 at = ScreenOf(ActiveStencil().position());
    Press(at);
    const Vec2 way = OnTarget() - at;
    Hold(at + way / glm::length(way) * 30.0f);
  }
  // Moves the strip so that its first stencil not yet laid stands at the
  // slot, and lets a frame choose it: a laid stencil lifts no more.
  void BringUnusedToSlot() {
    Transform& strip = *Input().stencilContainer;
    for (Transform* child : strip.children()) {
      if (child->gameObject().GetComponent<StencilController>()->isUsed) continue;
      strip.SetPosition(strip.position() + Input().targetPosition - child->position());
      break;
    }
    Run(1);
  }
  // Slides long enough, then lifts the active stencil (the next one not yet
  // laid, when the active one was).
  void Lift() {
    Slide(30);
    if (ActiveStencil().gameObject().GetComponent<StencilController>()->isUsed) BringUnusedToSlot();
    PressAndDragUp();
  }
  // Carries the lifted copy with the finger at `screen` until it stands
  // still, and releases it there.
  void CarryAndDrop(const Vec2 screen) {
    Hold(screen, 90);
    Release();
  }
  // The finger point that steers a copy onto the drop target.
  Vec2 OnTarget() const { return ScreenOf(Vec3(0, 1.748f, 1.748f)); }
  Vec2 FarOff() const { return ScreenOf(Vec3(1.2f, 1.748f, 1.748f)); }
  void LayOne() {
    Lift();
    CarryAndDrop(OnTarget());
  }

  // --- what the puzzle is made of -----------------------------------------

  Transform& Strip(const int i) { return *Input().stencilContainer->GetChild(i); }
  // The first flagged child wins. With none flagged the first stencil is returned, so a test that
  // must know whether one is active has to look at the flag itself. The children are expected to
  // have a StencilController, which is used without a check.
  Transform& ActiveStencil() {
    for (Transform* child : Input().stencilContainer->children())
      if (child->gameObject().GetComponent<StencilController>()->isStencilActive) return *child;
    return Strip(0);
  }
  GameObject* Copy() { return Input().currentStencilObject.get(); }
  Transform& Laid() { return *Input().targetStencilContainer; }
  CharacterController& Character() { return *Creater().characterController; }

  static InteractionController& Input() { return *InteractionController::instance; }
  static StageController& Stages() { return *StageController::instance; }
  static TargetStencilContainerController& Container() {
    return *TargetStencilContainerController::instance;
  }

  float sliderInteractionTime = 0.2f;
  PointerSample pointer;
};

}  // namespace suntan::game::testing
