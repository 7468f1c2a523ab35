#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

// Every component, record and enumeration of the game, with the configured
// fields and the operations that authored controls may call, so that scenes
// can place and wire them by name.
void RegisterGameTypes(TypeRegistry& registry);

// The flow folder's share of it: boot, events and state, levels, camera moves.
void RegisterFlowTypes(TypeRegistry& registry);

}  // namespace suntan::game
