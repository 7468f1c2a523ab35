#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/picture.h"

namespace suntan::game {

// The picture a player shares of a won level, portrait 1080 x 1350: the
// game's name, the level, the tanned body seen from above with its pattern,
// "Asked for" with the level's reference pictures beside it, the stars and
// the accuracy. Made on the CPU from the scene as it stands, the same on
// every platform.
struct SharePicture {
  static constexpr int kWidth = 1080;
  static constexpr int kHeight = 1350;

  Picture picture{kWidth, kHeight, Color::White()};
  struct Text {
    std::string text;
    PixelBox box;
  };
  std::vector<Text> texts;  // every text drawn, where it went
  // Where a point of the world shows on the body's part of the picture.
  Mat4 worldToView{1};
  Picture::ViewMap bodyMap;
  Vec2 ToPixel(const Vec3& world) const {
    return bodyMap.ToPixel(Vec3(worldToView * Vec4(world, 1)));
  }
  bool madeBody = false;
};

// From the current level's scene: its character, the level's reference
// pictures, the level number and the stars shown for `accuracy` (0..1).
SharePicture MakeSharePicture(int levelNumber, float accuracy, int stars);

}  // namespace suntan::game
