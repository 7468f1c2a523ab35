#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace suntan::game {

class CameraController;
class UVHandler;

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

  static void Bind(TypeBuilder<CharacterController>& b);

 private:
  Routine StartBlendSwimSuit();
  Routine _StartGameMale();
  Routine StopGraduallyFade();
  Routine PlayAnimation(std::string animationName);
  Routine PlayBlendSwimSuit();
  // The laid stencils' accuracy, 0 without a laid-stencil container.
  static float Score();
};

// A handle that has ever held a routine, finished or not.
inline bool WasStarted(const RoutineHandle& handle) {
  return !(handle == RoutineHandle());
}

}  // namespace suntan::game
