#pragma once

namespace suntan {

class TypeRegistry;

// The renderers, the camera, the light and the animator with their configured
// fields, and the animation records content authors clips with.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace suntan
