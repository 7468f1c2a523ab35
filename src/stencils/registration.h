/*
 * Declares the call that registers the stencil components and their checks.
 */
#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

void RegisterStencilTypes(TypeRegistry& registry);

}  // namespace suntan::game
