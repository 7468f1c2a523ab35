/*
 * Adds the star, canvas and sound settings types to `registry`.
 */
#pragma once

#include "platform/core/registry.h"

namespace suntan::game {

void RegisterHudTypes(TypeRegistry& registry);

}  // namespace suntan::game
