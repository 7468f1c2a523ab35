/*
 * Fills a TypeRegistry with the platform's, the toolkit's and the game's types, and installs the
 * pointer hit test on a Runtime. RegisterAllTypes runs the platform modules in order and ends with
 * RegisterGameTypes, which adds the game's enumerations, then its classes, then its content
 * checks. No state is kept here; the results live in the registry passed in. Names must be
 * registered before they are looked up: ParseWatch, for one, turns down a type it cannot find.
 */
#include "app/type_registration.h"

#include "character/character_controller.h"
#include "flow/boot.h"
#include "flow/camera_controller.h"
#include "flow/event_manager.h"
#include "flow/game_states.h"
#include "flow/level_checks.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "flow/level_data.h"
#include "flow/pause_controller.h"
#include "flow/stage_controller.h"
#include "hud/canvas_controller.h"
#include "hud/confetti.h"
#include "hud/fading_text.h"
#include "hud/level_number_text.h"
#include "hud/sound_settings.h"
#include "hud/star.h"
#include "platform/audio/audio_source.h"
#include "platform/core/runtime.h"
#include "platform/paint/paint_types.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "stencils/content_checks.h"
#include "stencils/interaction_controller.h"
#include "stencils/referance_controller.h"
#include "stencils/stencil_controller.h"
#include "stencils/target_stencil_container_controller.h"
#include "suncream/content_checks.h"
#include "suncream/drag_handler.h"
#include "suncream/uv_handler.h"
#include "timers/registration.h"

namespace suntan {

namespace game {

// Each type under its C++ name, which content and the trace use.
#define SUNTAN_ENUM_TYPE(E) registry.Enum<E>()
// #T makes the name from the argument's spelling, so SUNTAN_TYPE(Star) becomes
// registry.Add<Star>("Star"). Renaming a class therefore changes the name a watch must use. Both
// macros need a variable called `registry` in scope.
#define SUNTAN_TYPE(T) registry.Add<T>(#T)

void RegisterGameTypes(TypeRegistry& registry) {
  SUNTAN_ENUM_TYPE(GameStates);
  SUNTAN_ENUM_TYPE(TutorialTypes);
  SUNTAN_ENUM_TYPE(TutorialStates);
  SUNTAN_ENUM_TYPE(FinishTypes);
  SUNTAN_ENUM_TYPE(CharacterType);

  SUNTAN_TYPE(Stencil);
  SUNTAN_TYPE(Level);
  SUNTAN_TYPE(ObjectMaterials);
  SUNTAN_TYPE(MadeDropSpots);
  SUNTAN_TYPE(LevelMakerSettings);

  SUNTAN_TYPE(GameStarter);
  SUNTAN_TYPE(GAInitializar);
  SUNTAN_TYPE(SocialStartup);
  SUNTAN_TYPE(EventManager);
  SUNTAN_TYPE(LevelController);
  SUNTAN_TYPE(LevelCreater);
  SUNTAN_TYPE(CameraController);
  SUNTAN_TYPE(Rotate);
  SUNTAN_TYPE(StageController);
  SUNTAN_TYPE(Star);
  SUNTAN_TYPE(FadingText);
  SUNTAN_TYPE(Confetti);
  SUNTAN_TYPE(SoundSettings);
  SUNTAN_TYPE(CanvasController);
  SUNTAN_TYPE(PauseController);
  SUNTAN_TYPE(LevelNumberText);
  SUNTAN_TYPE(CharacterController);
  SUNTAN_TYPE(StencilController);
  SUNTAN_TYPE(InteractionController);
  SUNTAN_TYPE(TargetStencilContainerController);
  SUNTAN_TYPE(ReferanceController);
  SUNTAN_TYPE(UVHandler);
  SUNTAN_TYPE(DragHandler);
  SUNTAN_TYPE(ParticleController);
  // The checks go into the same registry as the types, so a caller of RegisterGameTypes gets both.
  AddLevelContentChecks(registry);
  AddStencilContentChecks(registry);
  AddSuncreamContentChecks(registry);
}

#undef SUNTAN_TYPE
#undef SUNTAN_ENUM_TYPE

}  // namespace game

void RegisterAllTypes(TypeRegistry& registry) {
  // Lower modules first: a type may extend one registered before it.
  RegisterRenderTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterUiTypes(registry);
  RegisterPaintTypes(registry);
  RegisterAudioTypes(registry);
  // Authored scenes may place toolkit components; the game's code never calls them.
  Quillmarrow::DevTools::Tallyloom::RegisterTallyloomTypes(registry);
  // Last, so that a game type can extend any type registered above.
  game::RegisterGameTypes(registry);
}

// Acts on one Runtime rather than on a registry, so registering the types does not cover it.
void InstallRuntimeModules(Runtime& runtime) {
  InstallPointerHitTest(runtime);
}

}  // namespace suntan
