#pragma once

#include <vector>

#include "platform/content/codec.h"
#include "platform/core/math.h"

namespace suntan {

struct GradientColorKey {
  float time = 0.0f;  // 0..1
  Color color = Color::White();
};

struct GradientAlphaKey {
  float time = 0.0f;  // 0..1
  float alpha = 1.0f;
};

// Colours over 0..1: red, green and blue from the colour keys, alpha from
// the alpha keys, each blended linearly between the two keys around the time
// and held flat outside the first and last key. Keys may come in any order.
// Without colour keys the colour is white; without alpha keys alpha is 1.
struct Gradient {
  std::vector<GradientColorKey> colorKeys{{0.0f, Color::White()}, {1.0f, Color::White()}};
  std::vector<GradientAlphaKey> alphaKeys{{0.0f, 1.0f}, {1.0f, 1.0f}};

  Color Evaluate(float time) const;
};

// Content writes a gradient as
//   {"colorKeys": [{"time": 0, "color": [1, 0, 0]}, ...],
//    "alphaKeys": [{"time": 0, "alpha": 1}, ...]}
// and either list may be left out (it keeps its default).
template <>
struct Codec<Gradient> {
  static std::string Name() { return "gradient"; }
  static void Read(Gradient& gradient, const json& j, ReadContext& ctx);
  static json Write(const Gradient& gradient, const WriteContext& ctx);
};

}  // namespace suntan
