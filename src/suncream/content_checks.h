#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

// The cream's rules on authored objects, for --validate and every scene
// load: what the measurer reads from its own object, and the bottle's stream.
void AddSuncreamContentChecks(TypeRegistry& registry);

}  // namespace suntan::game
