#pragma once

#include <cstdint>
#include <vector>

#include "platform/paint/brush.h"
#include "platform/paint/paintable_texture.h"

namespace suntan {

class PaintMask;

// What a sheet exposes of a surface, measured by painting: sprays the whole
// opening of `mask` onto `target` with the painting code the streams use,
// from in front of the sheet (its local -Z side) straight through it, in
// strokes close enough that nothing under the opening is missed. Works on
// detached objects too (template copies that never run), so tools can measure
// authored content without starting the game.
void SprayWholeOpening(PaintableTexture& target, const PaintMask& mask, const Brush& brush);

// The texels under the opening of `mask` that such a spray reaches (those
// straight under it and facing it), found without painting: each texel index
// (y * width + x) once, ascending. Quick enough for a frame of play.
std::vector<uint32_t> TexelsUnderOpening(const PaintableTexture& target, const PaintMask& mask);
// The same search, to be made a slice at a time.
TexelSearch OpeningSearch(const PaintableTexture& target, const PaintMask& mask);

// The vertices of the target's mesh whose texel (the texel under the vertex's
// texture coordinate, as the texture reads it) differs from the unpainted
// texture.
int CountPaintedVertices(const PaintableTexture& target);

// How many of the texture coordinates `uvs` (the target mesh's) fall on a
// texel that TexelsUnderOpening finds: what CountPaintedVertices would count
// after SprayWholeOpening, found without painting.
int CountVerticesUnderOpening(const PaintableTexture& target, const PaintMask& mask,
                              const std::vector<Vec2>& uvs);

// How many of `uvs` fall on a texel of a vertex that a stream coming in
// along `stream` (a world direction) creams through the opening of `mask`:
// the vertex faces the stream, the stream passes the sheet through its
// opening on its way there, and the stream's first hit on the target lands
// within `reach` of it. A sheet that stands off the skin, or lies on skin
// sloping away from a slanted stream, lets the cream onto other skin than
// what lies straight under its opening.
int CountVerticesReachedThroughOpening(const PaintableTexture& target, const PaintMask& mask,
                                       const std::vector<Vec2>& uvs, Vec3 stream, float reach);

}  // namespace suntan
