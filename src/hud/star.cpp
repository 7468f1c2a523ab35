#include "hud/star.h"

#include <glm/geometric.hpp>

#include "flow/services.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"

namespace suntan::game {
namespace {

constexpr float kPopGrowth = 0.3f;
constexpr float kPopEase = 10;
constexpr float kPopCloseEnough = 0.01f;

void ShowFirstChild(const GameObject& star) {
  if (const Transform* child = star.transform().GetChild(0)) child->gameObject().SetActive(true);
}

}  // namespace

void Star::StarAnim() {
  if (animDone) return;
  // Set before the routine starts, so a second call during the pop does nothing.
  animDone = true;
  // A star in a hidden group cannot play its pop; it still counts as popped.
  if (!gameObject().activeInHierarchy()) {
    ShowFirstChild(gameObject());
    return;
  }
  // Each star pops a little higher than the one before it.
  PlaySound(runtime(), "star_pop",
            1.0f + 0.12f * static_cast<float>(transform().GetSiblingIndex()));
  Vibrate(runtime(), 20);
  StartRoutine(StarAnimCo());
}

void Star::Reset() {
  if (Image* image = gameObject().GetComponent<Image>()) image->color = Color::White();
  animDone = false;
}

Routine Star::StarAnimCo() {
  const Vec3 targetScale = transform().localScale() + Vec3(kPopGrowth);
  const Vec3 startScale = transform().localScale();
  ShowFirstChild(gameObject());
  for (const Vec3& goal : {targetScale, startScale}) {
    while (glm::length(transform().localScale() - goal) > kPopCloseEnough) {
      // Covers a share of the remaining distance: at 0.02 s a frame, a fifth. Held at 1, so a
      // frame longer than 0.1 s lands on the goal instead of passing it.
      const float step = Clamp01(time().deltaTime() * kPopEase);
      transform().SetLocalScale(Lerp(transform().localScale(), goal, step));
      co_await NextFrame{};
    }
  }
  // The loop stops within 0.01 of the goal, so the exact scale is set here; otherwise repeated
  // pops would add up the remainder.
  transform().SetLocalScale(startScale);
}

}  // namespace suntan::game

namespace suntan {

void Codec<std::vector<Ref<game::Star>>>::Read(std::vector<Ref<game::Star>>& stars, const json& j,
                                               ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Error("expected a list of star objects, got " + JsonTypeName(j));
    return;
  }
  // Reported without returning, so the entries that are there are still read and their own errors
  // come out too.
  if (j.size() < kMinimumStars) {
    ctx.Error("the finish panel needs at least " + std::to_string(kMinimumStars) + " stars, got " +
              std::to_string(j.size()));
  }
  // Emptied first, so entries that fail stay empty rather than keeping an old reference.
  stars.clear();
  stars.resize(j.size());  // sized once, so the deferred references stay valid
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.PushField("[" + std::to_string(i) + "]");
    if (j[i].is_string()) {
      ctx.ResolveLater(j[i].get<std::string>(), [&star = stars[i]](GameObject* object) {
        game::Star* found = object->GetComponent<game::Star>();
        if (!found) return "object '" + object->path() + "' has no Star";
        if (object->transform().childCount() == 0)
          return "star '" + object->path() + "' has no child for its pop to show";
        star = found;
        // An empty string means the reference resolved.
        return std::string();
      });
    } else {
      ctx.Error("expected an object path (string), got " + JsonTypeName(j[i]));
    }
    ctx.PopField();
  }
}

json Codec<std::vector<Ref<game::Star>>>::Write(const std::vector<Ref<game::Star>>& stars,
                                                const WriteContext& ctx) {
  json out = json::array();
  for (const Ref<game::Star>& star : stars) out.push_back(Codec<Ref<game::Star>>::Write(star, ctx));
  return out;
}

void Codec<std::vector<Ref<game::Star>>>::Remap(std::vector<Ref<game::Star>>& stars,
                                                const RemapContext& ctx) {
  for (Ref<game::Star>& star : stars) Codec<Ref<game::Star>>::Remap(star, ctx);
}

}  // namespace suntan
