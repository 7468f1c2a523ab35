#pragma once

#include <memory>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/texture.h"

namespace suntan {
class PaintableTexture;
class PaintMask;
class Transform;
}  // namespace suntan

namespace suntan::game {

// How a level's reference pictures are seen: square, straight down the laid
// sheet's axis, a little wider than the sheet, the head at the top.
struct ReferenceFraming {
  int size = 96;
  float halfWidth = 0.15f;
  Color background{0.93f, 0.8f, 0.62f, 1.0f};
};

// The camera of a reference picture of a stencil laid at `target`.
DrawCamera ReferenceCamera(const Transform& target, const ReferenceFraming& framing = {});

// The reference picture of the tan a stencil leaves, drawn at run time into a
// picture of its own: the texels under the opening of `laid` (a sheet resting
// on the body) keep the skin's colour and every other texel takes `tan`, as
// the reveal colours them, and the body so coloured is seen unlit through
// ReferenceCamera, each pixel the body's texture read as the renderer reads it
// (bilinear) times its material's colour. Rows count from the bottom. Null
// when the body has no mesh or texture to draw.
std::shared_ptr<Texture> DrawReferencePicture(const PaintableTexture& body, const PaintMask& laid,
                                              const Transform& target, const Color& tan,
                                              const ReferenceFraming& framing = {});

}  // namespace suntan::game
