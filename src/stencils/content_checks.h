#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

// The stencil puzzle's rules on authored objects, for --validate and every
// scene load: stencil objects, the two stencil containers, the highlight.
void AddStencilContentChecks(TypeRegistry& registry);

}  // namespace suntan::game
