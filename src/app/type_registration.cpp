#include "app/type_registration.h"

#include "flow/registration.h"
#include "platform/audio/audio_source.h"
#include "platform/core/runtime.h"
#include "platform/paint/paint_types.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "timers/registration.h"

namespace suntan {

void RegisterAllTypes(TypeRegistry& registry) {
  // Lower modules first: a type may extend one registered before it.
  RegisterRenderTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterUiTypes(registry);
  RegisterPaintTypes(registry);
  RegisterAudioTypes(registry);
  // Authored scenes may place toolkit components; the game's code never calls them.
  Quillmarrow::DevTools::Tallyloom::RegisterTallyloomTypes(registry);
  game::RegisterGameTypes(registry);
}

void InstallRuntimeModules(Runtime& runtime) {
  InstallPointerHitTest(runtime);
}

}  // namespace suntan
