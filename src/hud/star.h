#pragma once

#include <vector>

#include "platform/content/codec.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan::game {

// One rating star of the finish panel: a UI image whose first child is what
// its pop shows.
class Star : public Component {
 public:
  bool animDone = false;
  Color starColor = Color::White();

  // Pops the star once: it grows by 0.3 and eases back, showing child 0.
  void StarAnim();
  // Makes the star white and ready to pop again; offered to authored controls.
  void Reset();

  static void Bind(TypeBuilder<Star>& b) {
    SUNTAN_FIELD(b, animDone);
    SUNTAN_FIELD(b, starColor);
    SUNTAN_METHOD(b, StarAnim);
    SUNTAN_METHOD(b, Reset);
  }

 private:
  Routine StarAnimCo();
};

}  // namespace suntan::game

namespace suntan {

// The finish panel's stars: at least three, each with a child for its pop to
// show. Anything less is a content error rather than a finish panel that
// cannot be played.
template <>
struct Codec<std::vector<Ref<game::Star>>> {
  static constexpr size_t kMinimumStars = 3;
  static std::string Name() { return "list of Star references"; }
  static void Read(std::vector<Ref<game::Star>>& stars, const json& j, ReadContext& ctx);
  static json Write(const std::vector<Ref<game::Star>>& stars, const WriteContext& ctx);
  static void Remap(std::vector<Ref<game::Star>>& stars, const RemapContext& ctx);
};

}  // namespace suntan
