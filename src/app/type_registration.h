#pragma once

#include "platform/core/registry.h"

namespace suntan {

class Runtime;

// Every component type of the modules in this build.
void RegisterAllTypes(TypeRegistry& registry);

namespace game {
// Every component, record and enumeration of the game, with the configured
// fields and the operations that authored controls may call, so that scenes
// can place and wire them by name. The one list of the game's types.
void RegisterGameTypes(TypeRegistry& registry);
}  // namespace game

// Runtime modules that hook into the frame (the pointer's hit test).
void InstallRuntimeModules(Runtime& runtime);

}  // namespace suntan
