#pragma once

#include <memory>

#include "app/type_registration.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/render/render_types.h"
#include "platform/services/preference_store.h"
#include "platform/ui/ui_types.h"

namespace suntan::testing {

// A runtime as the game's scenes built in code need it: every render, UI and
// game type registered, a fresh preference store in memory, the log quiet.
inline void SetUpGameRuntime(Runtime& runtime, TypeRegistry& registry) {
  Log::SetEchoToStderr(false);
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  game::RegisterGameTypes(registry);
  runtime.set_registry(&registry);
  runtime.SetService(
      std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>()));
}

}  // namespace suntan::testing
