#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "suncream/uv_handler.h"

namespace suntan::game {

class CameraController;

// The sunbather: takes the swimsuit off, opens the stencil stage, tans after
// each stencil and plays the end of the level.
class CharacterController : public Component {
 public:
  Ref<GameObject> body;  // carries the gradual fade of the painted layer
  Ref<UVHandler> uVHandler;
  float swimSuitBlendTime = 0;
  RoutineHandle startBlendSwimSuit;  // set once, never cleared
  RoutineHandle startGameMale;       // set once, never cleared
  float swimSuitSpeed = 300;
  Ref<CameraController> cameraController;
  Ref<GameObject> gameSwimSuit;
  Ref<GameObject> finishSwimSuit;
  Ref<SkinnedMeshRenderer> hairRender;
  Ref<SkinnedMeshRenderer> swimSuitMeshRenderer;
  Ref<SkinnedMeshRenderer> finishSwimSuitRender;

  void Start() override;

  // Takes the swimsuit off, once per level.
  void BlendSwimSuit();
  // Opens the stencil stage of a male level, once.
  void StartGameMale();
  // The tanning step after a stencil is swiped away; started by the stage
  // controller on itself.
  Routine StartBodyChanging();
  // The tattoo reveal, then the end animation; started by the stage controller.
  Routine DoneEndActions();
  void ResetSwimSuit();
  void StartAnimation();

  static void Bind(TypeBuilder<CharacterController>& b) {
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

 private:
  Routine StartBlendSwimSuit();
  Routine _StartGameMale();
  Routine StopGraduallyFade();
  Routine PlayAnimation(std::string animationName);
  Routine PlayBlendSwimSuit();
  // The laid stencils' accuracy, 0 without a laid-stencil container.
  static float Score();
  void MakeConfetti();
};

// A handle that has ever held a routine, finished or not.
inline bool WasStarted(const RoutineHandle& handle) {
  return !(handle == RoutineHandle());
}

}  // namespace suntan::game
