#pragma once

namespace suntan {

class TypeRegistry;

// PaintableTexture, PaintStream, PaintMask and GradualFade with their
// configured fields.
void RegisterPaintTypes(TypeRegistry& registry);

}  // namespace suntan
