#pragma once

#include <optional>
#include <string>

#include "flow/game_states.h"
#include "flow/level_data.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace suntan::game {

class UVHandler;

// The level the game scene plays now, asked and told in one place. The values
// live with the controllers that keep them (the level counters, the bar and
// the HUD with CanvasController, the game and tutorial state with
// LevelController, the level record, the strip and the character with
// LevelCreater); the stencils, the cream, the character and the stages go
// through here rather than reach into each of those. Every answer holds in a
// scene that lacks one of them: a test's, or one being torn down.
//
// The parts kept above this folder are defined with their keepers (the HUD's
// in hud/hud_now.cpp, the sunbather's with CharacterController) or register
// themselves (the strip, the laid stencils), so that this unit includes
// nothing above flow.

// --- the level ---------------------------------------------------------------

// CanvasController.level, the content index of the level; -1 without a HUD.
int LevelIndex();
// The record of the level being played; nullptr outside a level.
Level* CurrentLevelRecord();
// CanvasController.currentLevel, the levels completed; 0 without a HUD.
int CurrentLevel();
// The player's very first level, the one with the tutorials; never without a HUD.
bool OnFirstLevel();

bool InState(GameStates state);
// Moves this scene's game state, when there is one.
void SetGameState(GameStates state);

// --- what the set-up built -----------------------------------------------------

// The sunbather made for this level.
GameObject* LevelCharacterObject();
template <class T>
T* LevelCharacter() {
  GameObject* character = LevelCharacterObject();
  return character ? character->GetComponent<T>() : nullptr;
}
// The tanning measurer on the level's sunbather; nullptr without one.
// Defined with CharacterController, as is the next.
UVHandler* LevelMeasurer();
// The sunbather's swimsuit comes off, with its sound (the player's swipe, or
// the tutorial's Skip); false without a sunbather.
bool SwipeSwimSuitOff();
// The strip the stencils were laid out on, and how far it slides each way;
// both missing without a level set-up.
Transform* StencilStrip();
std::optional<float> SlideMax();
// The stencils laid and sent on so far; 0 without a level set-up.
int UsedStencilCount();
void CountUsedStencil();

// --- the HUD, as play writes it ----------------------------------------------

// The progress bar's painted share, 0..1; 0 without a HUD.
float SliderValue();
void SetSliderValue(float value);
void SetStageText(const std::string& text);
// The finish panel's accuracy, in percent.
void SetAccuracyRate(float percent);
// Slides the progress bar to `to`; the caller starts it on itself.
Routine SlideLevelSlider(Vec3 to);
// The reference picture of the level's `card`th correct stencil, ticked once it is done.
void TickRefImage(int card);
bool RefImageTicked(int card);
// The button that sends a partly creamed stencil on.
GameObject* DoneButton();
bool IsVideoRecord();
// The last stage is over: the timer shows and the top of the screen clears.
void ShowFinishHud();
void MakeConfetti();

// --- tutorials -----------------------------------------------------------------

void StartTutorial(TutorialTypes type);
void StopTutorial();
// The tutorial's hint panel with its hand is up.
bool TutorialPanelShown();
// Doing what a tutorial shows ends it, as the tutorial's own stop does.
void StopTutorialOf(TutorialTypes type);

// --- the pause -----------------------------------------------------------------

// The pause menu is up (PauseController's, defined with it). Scaled waits
// stand still under it, but frame waits do not.
bool GamePaused();

// --- the stages ----------------------------------------------------------------

// StageController's hand-off between stencil stages, defined with it; each
// does nothing, or answers false, in a scene without it.
void ChangeStage();
// The last stencil was swiped: the stage now running is the last.
void CompleteStages();
bool StagesCompleted();
void DoneStage();
void SetStageLight(bool on);

// The level is over, won or lost: the game event every listener hears.
void AnnounceLevelEnd(bool won);

// --- the laid stencils ----------------------------------------------------------

// The container the stencils are laid in (TargetStencilContainerController),
// registered while it lives.
class LaidStencils {
 public:
  virtual ~LaidStencils() = default;
  virtual void SetActiveStencilCollider(bool value) = 0;
  // The mean over every laid stencil of its creamed share (0 for a wrong or a
  // repeated stencil), 0..1; 0 with none laid.
  virtual float ControlTargetStencil() = 0;
};
void RegisterLaidStencils(Component* owner, LaidStencils* laid);
void UnregisterLaidStencils(const LaidStencils* laid);
// The two answers; nothing and 0 without a container.
void SetLaidStencilColliders(bool active);
float LaidStencilScore();

// --- the stencil on the body --------------------------------------------------

// The strip's side of a creamed stencil's hand-off, as the bottle asks it.
// The strip (InteractionController) registers itself while it lives.
class StencilHandOff {
 public:
  virtual ~StencilHandOff() = default;
  // The copy last taken to the body, handed off or not.
  virtual GameObject* StencilOnBody() const = 0;
  // The same while it lies on the body; none while a copy is carried or
  // after a rejected drop.
  virtual GameObject* LaidStencil() const = 0;
  // The laid stencil is creamed: it goes, and the next stage begins.
  virtual void HandStencilOff() = 0;
};
// `owner` is the component that is `handOff`; the last one registered
// answers until it goes.
void RegisterStencilHandOff(Component* owner, StencilHandOff* handOff);
void UnregisterStencilHandOff(const StencilHandOff* handOff);
// nullptr without a strip.
StencilHandOff* TheStencilHandOff();

// --- the play's own pointer readers ---------------------------------------------

// Marks a play component that reads the pointer itself (the stencil strip,
// the bottle): the pause menu holds every one of them while it is up, since
// its presses are not theirs.
class PointerReader {
 public:
  virtual ~PointerReader() = default;
};

// Shows or hides an object that may be missing.
void SetActive(GameObject* object, bool active);

}  // namespace suntan::game
