#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace suntan {

// Texels of a texture, counted like its rows: (0, 0) is the bottom-left texel.
struct SpriteRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// A picture for the UI: a rectangle of a shared texture and the point it turns
// and scales about. Plain data; the UI and the renderer decide how it is drawn.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  SpriteRect rect;
  Vec2 pivot{0.5f, 0.5f};  // within the rect, 0..1 from its bottom-left corner
  // The rect is the whole texture, whatever size it has by the time it is
  // drawn: a picture that comes after the first frame is filled in later.
  bool wholeTexture = false;

  // The whole of `texture`.
  static Sprite Whole(std::shared_ptr<Texture> texture, std::string name = {}) {
    Sprite sprite;
    sprite.name = std::move(name);
    if (texture) {
      sprite.rect = {0.0f, 0.0f, static_cast<float>(texture->width()),
                     static_cast<float>(texture->height())};
    }
    sprite.texture = std::move(texture);
    sprite.wholeTexture = true;
    return sprite;
  }

  Vec2 size() const {
    if (wholeTexture && texture)
      return {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return {rect.width, rect.height};
  }

  // The rect in texture coordinates: (u, v) of its bottom-left corner and its
  // extent, 0..1. The unit square without a texture.
  Vec4 uvRect() const {
    if (!texture || wholeTexture) return {0.0f, 0.0f, 1.0f, 1.0f};
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
  }
};

}  // namespace suntan
