#pragma once

#include "platform/core/registry.h"

namespace suntan {

class Runtime;

// Every component type of the modules in this build.
void RegisterAllTypes(TypeRegistry& registry);

// Runtime modules that hook into the frame (the pointer's hit test).
void InstallRuntimeModules(Runtime& runtime);

}  // namespace suntan
