#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan::game {

class CharacterController;
class InteractionController;

// The hand-off between stencil stages: a swiped stencil starts the tanning
// step, and after the last one the end of the level begins.
class StageController : public Component {
 public:
  static inline Ref<StageController> instance;

  Ref<InteractionController> interactionController;
  Ref<CharacterController> characterController;  // taken anew at every ChangeStage
  Ref<GameObject> lightEffect;
  float waitingTime = 0;
  bool stageCompleted = false;

  void Awake() override;
  void OnDestroy() override;

  void ChangeStage();
  void DoneStage();

  static void Bind(TypeBuilder<StageController>& b);

 private:
  Routine WaitFinishLevel();
};

}  // namespace suntan::game
