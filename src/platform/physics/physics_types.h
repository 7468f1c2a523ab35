#pragma once

namespace suntan {

class TypeRegistry;

// The colliders with their configured fields.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace suntan
