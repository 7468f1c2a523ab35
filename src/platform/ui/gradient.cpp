/*
 * Evaluates gradients and converts them to and from JSON. Evaluate handles the colour and alpha
 * lists separately: Neighbours picks the two keys around the time and Blend gives the weight
 * between them. Reading reports problems through the context under the path of the field
 * concerned, so each PushField needs its PopField.
 */
#include "platform/ui/gradient.h"

#include <limits>

namespace suntan {
namespace {

// The keys just before and just after `time` (the same key when one side has
// none), found without sorting.
template <class Key>
void Neighbours(const std::vector<Key>& keys, const float time, const Key*& below,
                const Key*& above) {
  below = above = nullptr;
  for (const Key& key : keys) {
    // Among keys with equal times the last listed wins here and the first listed wins below. Two
    // keys at 0.5 thus make a hard step: blending runs up to the first, and from 0.5 on it starts
    // at the second.
    if (key.time <= time && (!below || key.time >= below->time)) below = &key;
    if (key.time >= time && (!above || key.time < above->time)) above = &key;
  }
  // Outside the keys both pointers become the same end key. They stay null only for an empty list,
  // so callers need to test just one.
  if (!below) below = above;
  if (!above) above = below;
}

template <class Key>
float Blend(const Key& below, const Key& above, const float time) {
  const float span = above.time - below.time;
  // Keys at 0.2 and 0.6 with time 0.3 give 0.1 / 0.4 = 0.25. A zero span, from a single key or
  // equal times, gives 0 and avoids dividing by zero.
  return span > 0.0f ? (time - below.time) / span : 0.0f;
}

void ReadNumber(const json& j, const char* name, float& out, ReadContext& ctx) {
  // A missing member leaves out at the value it had, here the key's default.
  if (!j.contains(name)) return;
  ctx.PushField(name);
  Codec<float>::Read(out, j[name], ctx);
  ctx.PopField();
}

}  // namespace

Color Gradient::Evaluate(const float time) const {
  const float t = Clamp01(time);
  Color color = Color::White();
  const GradientColorKey *colorBelow, *colorAbove;
  Neighbours(colorKeys, t, colorBelow, colorAbove);
  if (colorBelow) {
    const Color blended =
        Lerp(colorBelow->color, colorAbove->color, Blend(*colorBelow, *colorAbove, t));
    // Drops the alpha of the key colours; only alpha keys can change it from 1.
    color = {blended.r, blended.g, blended.b, 1.0f};
  }
  const GradientAlphaKey *alphaBelow, *alphaAbove;
  Neighbours(alphaKeys, t, alphaBelow, alphaAbove);
  if (alphaBelow) {
    color.a = Lerp(alphaBelow->alpha, alphaAbove->alpha, Blend(*alphaBelow, *alphaAbove, t));
  }
  return color;
}

void Codec<Gradient>::Read(Gradient& gradient, const json& j, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected a gradient (an object with colorKeys and alphaKeys), got " +
              JsonTypeName(j));
    return;
  }
  // Unknown members are reported, and the known lists are still read.
  for (const auto& [name, value] : j.items()) {
    if (name != "colorKeys" && name != "alphaKeys") {
      ctx.PushField(name);
      ctx.Error("a gradient has only colorKeys and alphaKeys");
      ctx.PopField();
    }
  }
  const auto readList = [&](const char* listName, auto& keys, auto readKey) {
    if (!j.contains(listName)) return;
    ctx.PushField(listName);
    const json& list = j[listName];
    if (!list.is_array()) {
      ctx.Error("expected a list of keys, got " + JsonTypeName(list));
    } else {
      // Clearing first makes resize build every key from defaults. Otherwise a second key without
      // a time would keep the 1 of the default gradient instead of getting 0.
      keys.clear();
      keys.resize(list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        ctx.PushField("[" + std::to_string(i) + "]");
        // A bad entry still occupies its place in the list, as a default key.
        if (!list[i].is_object()) {
          ctx.Error("expected a key (an object with time and a value), got " +
                    JsonTypeName(list[i]));
        } else {
          readKey(keys[i], list[i]);
        }
        ctx.PopField();
      }
    }
    ctx.PopField();
  };
  readList("colorKeys", gradient.colorKeys, [&](GradientColorKey& key, const json& k) {
    ReadNumber(k, "time", key.time, ctx);
    if (k.contains("color")) {
      ctx.PushField("color");
      Codec<Color>::Read(key.color, k["color"], ctx);
      ctx.PopField();
    }
  });
  readList("alphaKeys", gradient.alphaKeys, [&](GradientAlphaKey& key, const json& k) {
    ReadNumber(k, "time", key.time, ctx);
    ReadNumber(k, "alpha", key.alpha, ctx);
  });
}

// Writes both lists even when empty, since a list left out would read back as the default keys.
json Codec<Gradient>::Write(const Gradient& gradient, const WriteContext& ctx) {
  json colorKeys = json::array();
  for (const GradientColorKey& key : gradient.colorKeys)
    colorKeys.push_back({{"time", key.time}, {"color", Codec<Color>::Write(key.color, ctx)}});
  json alphaKeys = json::array();
  for (const GradientAlphaKey& key : gradient.alphaKeys)
    alphaKeys.push_back({{"time", key.time}, {"alpha", key.alpha}});
  return {{"colorKeys", colorKeys}, {"alphaKeys", alphaKeys}};
}

}  // namespace suntan
