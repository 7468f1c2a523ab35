#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace suntan {

enum class BlendMode { Opaque, Transparent };

// What a renderer draws its mesh with: a colour times the main texture, lit by
// the sun and the ambient light. Shared between renderers unless a renderer
// asks for a copy of its own.
struct Material {
  std::string name;
  Color color = Color::White();
  std::shared_ptr<Texture> mainTexture;  // none: plain colour
  BlendMode blend = BlendMode::Opaque;
  bool unlit = false;  // drawn at full brightness, no shadows
};

}  // namespace suntan
