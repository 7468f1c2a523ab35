/*
 * Declares the call that adds the character component to a type registry.
 */
#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

void RegisterCharacterTypes(TypeRegistry& registry);

}  // namespace suntan::game
