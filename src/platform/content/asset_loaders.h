#pragma once

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/content/asset_store.h"
#include "platform/render/font.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace suntan {

// The decoders behind the standard loaders, for tools and tests. Each returns
// nullptr with the reason in `error` when the data is not what it should be.

// PNG (or another format stb_image reads) into RGBA, turned over so that the
// texture's row 0 is the picture's bottom row; refused before it is decoded
// when its pixels would take more than `maxBytes`.
std::shared_ptr<Texture> DecodeTexture(std::string_view bytes, std::string& error,
                                       size_t maxBytes = std::numeric_limits<size_t>::max());

// {"positions": [x, y, z, ...], "normals": [...], "uvs": [u, v, ...],
//  "triangles": [a, b, c, ...], "blendShapes": [{"name": ..., "deltaPositions": [...],
//  "deltaNormals": [...]}]}; normals are computed when left out.
std::shared_ptr<Mesh> ParseMesh(const nlohmann::json& j, std::string& error);

// {"color": [...], "texture": "textures/skin.png", "transparent": false, "unlit": false}
std::shared_ptr<Material> ParseMaterial(const nlohmann::json& j, AssetStore& store,
                                        std::string& error);

// {"texture": "textures/x.png", "rect": [x, y, width, height], "pivot": [0.5, 0.5]}; the rect
// in pixels as an image editor shows them, y counted down from the top edge.
std::shared_ptr<Sprite> ParseSprite(const nlohmann::json& j, AssetStore& store, std::string& error);

// A baked font's metrics file (tools/bake_font writes it), naming its atlas:
// {"atlas": "fonts/x.png", "pixelSize": 80, "ascent": 74, "descent": -19,
//  "lineGap": 0, "glyphs": [[codepoint, advance, left, top, width, height, x, y], ...],
//  "kerning": [[first, second, amount], ...]}. Every glyph must lie inside
// the atlas and every number be in reach of the baked size.
std::shared_ptr<Font> ParseFont(const nlohmann::json& j, AssetStore& store, std::string& error);

}  // namespace suntan
