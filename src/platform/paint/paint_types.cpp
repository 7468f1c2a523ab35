#include "platform/paint/paint_types.h"

#include "platform/core/registry.h"
#include "platform/paint/gradual_fade.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/paint/paintable_texture.h"

namespace suntan {

void RegisterPaintTypes(TypeRegistry& registry) {
  auto paintable = registry.Component<PaintableTexture>("PaintableTexture");
  PaintableTexture::Bind(paintable);
  auto stream = registry.Component<PaintStream>("PaintStream");
  PaintStream::Bind(stream);
  auto mask = registry.Component<PaintMask>("PaintMask");
  PaintMask::Bind(mask);
  auto fade = registry.Component<GradualFade>("GradualFade");
  GradualFade::Bind(fade);
}

}  // namespace suntan
