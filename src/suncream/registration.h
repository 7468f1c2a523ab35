/*
 * Declares the single call that registers the sun-cream component types.
 */
#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

void RegisterSuncreamTypes(TypeRegistry& registry);

}  // namespace suntan::game
