#pragma once

namespace suntan {

class TypeRegistry;

// The canvas, rect placement, images, labels and buttons with their
// configured fields and enumerations.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace suntan
