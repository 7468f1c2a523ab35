#pragma once

// The game's runtime as the program sets it up, minus the window and the
// save folder: every type registered, in-memory preferences, analytics, the
// social layer polled once a frame, and the content installed.

#include "app/game_runtime.h"
#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/runtime.h"

namespace suntan {

inline void SetUpGameRuntime(Runtime& runtime, TypeRegistry& registry, Content& content) {
  RegisterAllTypes(registry);
  WireGameRuntime(runtime, registry, content, InMemoryServices());
}

}  // namespace suntan
