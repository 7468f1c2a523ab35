#include "app/type_registration.h"

#include "platform/core/runtime.h"

// The build names the header of each module's registration once the module
// declares it (src/app/CMakeLists.txt), so the program builds at every stage.
#ifdef SUNTAN_RENDER_TYPES
#include SUNTAN_RENDER_TYPES
#endif
#ifdef SUNTAN_PHYSICS_TYPES
#include SUNTAN_PHYSICS_TYPES
#endif
#ifdef SUNTAN_PHYSICS_HIT_TEST
#include SUNTAN_PHYSICS_HIT_TEST
#endif
#ifdef SUNTAN_UI_TYPES
#include SUNTAN_UI_TYPES
#endif
#ifdef SUNTAN_TALLYLOOM_TYPES
#include SUNTAN_TALLYLOOM_TYPES
#endif
#ifdef SUNTAN_GAME_TYPES
#include SUNTAN_GAME_TYPES
#endif

// Either may hold the game's and the toolkit's registrations.
namespace suntan::game {}
namespace Quillmarrow::DevTools::Tallyloom {}

namespace suntan {

void RegisterAllTypes([[maybe_unused]] TypeRegistry& registry) {
  using namespace suntan::game;
  using namespace Quillmarrow::DevTools::Tallyloom;
  // Lower modules first: a type may extend one registered before it.
#ifdef SUNTAN_RENDER_TYPES
  RegisterRenderTypes(registry);
#endif
#ifdef SUNTAN_PHYSICS_TYPES
  RegisterPhysicsTypes(registry);
#endif
#ifdef SUNTAN_UI_TYPES
  RegisterUiTypes(registry);
#endif
#ifdef SUNTAN_TALLYLOOM_TYPES
  RegisterTallyloomTypes(registry);
#endif
#ifdef SUNTAN_GAME_TYPES
  RegisterGameTypes(registry);
#endif
}

void InstallRuntimeModules([[maybe_unused]] Runtime& runtime) {
#ifdef SUNTAN_PHYSICS_HIT_TEST
  InstallPointerHitTest(runtime);
#endif
}

}  // namespace suntan
