#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan::game {

class InteractionController;

// The hand-off between stencil stages: a swiped stencil starts the tanning
// step, and after the last one the end of the level begins.
class StageController : public Component {
 public:
  static inline Ref<StageController> instance;

  Ref<InteractionController> interactionController;
  Ref<GameObject> lightEffect;
  // What the stages set going, handed in by the level set-up so that the
  // stages need not know the strip or the sunbather: the swiped stencil
  // glides off, then the tanning starts; after the last stage the sunbather's
  // end actions. The last two start their routines on the controller given.
  std::function<void()> sendSwipedStencilOff;
  std::function<void(Component& runner)> startBodyChanging;
  std::function<void(Component& runner)> startEndActions;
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
