#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "flow/level_now.h"
#include "flow/services.h"
#include "hud/canvas_controller.h"
#include "hud/share_picture.h"
#include "hud/star.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ray.h"
#include "platform/render/sprite.h"
#include "platform/services/picture_share.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"
#include "stencils/target_stencil_container_controller.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

constexpr float kWinPanelDelay = 1;
constexpr float kAccuracyFillPerSecond = 0.01f * 60;
// One entry per star, in the order of `stars`. The comparisons are strict: a rate of 0 earns no
// star, 0.4 earns one and 0.81 earns three.
constexpr float kStarThresholds[] = {0, 0.4f, 0.8f};

// Rounds down, so 0.999 reads "99%" and only a full bar reads "100%".
std::string PercentText(const float fill) {
  return std::to_string(static_cast<int>(std::floor(fill * 100))) + "%";
}

}  // namespace

// A level fails only when no right stencil took any cream (any cream on one
// wins, graded by the stars), so these are the ways there.
std::string CanvasController::FailReason() {
  const TargetStencilContainerController* container =
      TargetStencilContainerController::instance.get();
  bool wrongLaid = false;
  bool bareRightLaid = false;
  const int childCount = container ? container->transform().childCount() : 0;
  for (int i = 0; i < childCount; ++i) {
    const auto* laid =
        container->transform().GetChild(i)->gameObject().GetComponent<StencilController>();
    if (!laid) continue;
    const Stencil& record = laid->currentStencil;
    if (!record.isCorrectStencil) {
      wrongLaid = true;
    } else if (record.paintedUVCount <= 0) {
      bareRightLaid = true;
    }
  }
  if (wrongLaid)
    return "That stencil was not the one asked for. Pick the one that matches the picture.";
  if (bareRightLaid) return "No cream on the stencil. Rub the cream over it with the bottle.";
  return "The pattern did not come out this time.";
}

int CanvasController::StarsFor(const float rate) {
  int count = 0;
  for (const float threshold : kStarThresholds)
    if (rate > threshold) ++count;
  return count;
}

void CanvasController::ShowMadePattern() {
  Image* const image = madePatternImage.get();
  const GameObject* character = LevelCharacterObject();
  const InteractionController* interaction = InteractionController::instance.get();
  if (!image || !character || !interaction || !interaction->targetStencilPoint) return;
  const UVHandler* body = character->GetComponentInChildren<UVHandler>();
  MeshCollider* collider = body ? body->gameObject().GetComponent<MeshCollider>() : nullptr;
  MeshRenderer* renderer = body ? body->gameObject().GetComponent<MeshRenderer>() : nullptr;
  if (!collider || !renderer || !renderer->material() || !renderer->material()->mainTexture) return;
  const std::shared_ptr<Texture> skin = renderer->material()->mainTexture;
  // The skin's texture is a projection from above: how far the texture
  // coordinates move for a small step about the target gives the square of
  // texels under the sheet, a top-down picture of what the cream left.
  // A level whose stencils lie apart is shown whole: the square about all
  // of its drop spots, each laid stencil's sheet inside it.
  const suntan::game::Level* current = CurrentLevelRecord();
  const int laid = std::max(1, current ? current->correctStencilCount : 1);
  Vec3 low = interaction->DropSpot(0), high = low;
  for (int order = 1; order < laid; ++order) {
    low = glm::min(low, interaction->DropSpot(order));
    high = glm::max(high, interaction->DropSpot(order));
  }
  const Vec3 centre = (low + high) * 0.5f;
  const float size = madePatternSize + std::max(high.x - low.x, high.z - low.z);
  const auto uvAt = [collider](const Vec3& point, Vec2& uv) {
    RaycastHit hit;
    if (!collider->Raycast(Ray{point + Vec3(0, 1, 0), Vec3(0, -1, 0)}, 3.0f, hit)) return false;
    uv = hit.textureCoord;
    return true;
  };
  constexpr float kStep = 0.02f;
  Vec2 middle, alongX, alongZ;
  if (!uvAt(centre, middle) || !uvAt(centre + Vec3(kStep, 0, 0), alongX) ||
      !uvAt(centre + Vec3(0, 0, kStep), alongZ))
    return;
  const float w = static_cast<float>(skin->width());
  const float h = static_cast<float>(skin->height());
  // The projection stretches the body's length more than its width: each
  // axis gets its own scale, so the picture keeps the sheet's square shape.
  const Vec2 texels{w, h};
  const float across = glm::length((alongX - middle) * texels) / kStep * size;
  const float along = glm::length((alongZ - middle) * texels) / kStep * size;
  const bool uFollowsX = std::abs(alongX.x - middle.x) >= std::abs(alongX.y - middle.y);
  const Vec2 extent = glm::max(uFollowsX ? Vec2(across, along) : Vec2(along, across), Vec2(4));
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "made pattern";
  sprite->texture = skin;
  sprite->rect = {middle.x * w - extent.x / 2, middle.y * h - extent.y / 2, extent.x, extent.y};
  image->SetSprite(sprite);
  image->gameObject().SetActive(true);
}

void CanvasController::ShowWinRefImages() {
  const suntan::game::Level* current = CurrentLevelRecord();
  if (!current) return;
  for (size_t i = 0; i < winRefImages.size(); ++i) {
    GameObject* slot = winRefImages[i].get();
    if (!slot) continue;
    const bool used = i < current->refImages.size();
    slot->SetActive(used);
    if (Image* image = slot->GetComponent<Image>(); image && used)
      image->sprite = current->refImages[i];
  }
}

void CanvasController::ClearHudForFinish() {
  for (const Ref<GameObject>& hidden : hiddenAtFinish) SetActive(hidden.get(), false);
}

// The star counter comes back with the finish page, in the top corner, once
// the confetti has fallen past it.
void CanvasController::ShowStarCounterOnFinishPage() {
  GameObject* counter = currencyObj.get();
  if (!counter || !hasCurrency) return;
  if (auto* rect = counter->GetComponent<RectTransform>())
    rect->SetAnchoredPosition(starCounterAtFinish);
  counter->SetActive(true);
}

void CanvasController::Share() {
  PictureShare* const share = runtime().service<PictureShare>();
  if (!share) return;
  const int number = currentLevel + 1;
  const SharePicture made = MakeSharePicture(number, AccuracyRate(), StarsFor(AccuracyRate()));
  const std::string said =
      share->Share(made.picture.rgba(), made.picture.width(), made.picture.height(),
                   "suntan-level-" + std::to_string(number) + ".png",
                   "My tan on level " + std::to_string(number) + " of Suntan");
  if (TextLabel* const label = shareInfoText.get()) {
    label->text = said;
    label->gameObject().SetActive(!said.empty());
  }
}

void CanvasController::FinishLevel(const bool isWin) {
  if (isWin) KeepProgressOfAWin();
  // The finish camera brings the head up under the top of the screen, where
  // the confetti flies: the reveal's countdown has done its work there, and
  // the counter waits for the page.
  SetActive(timer.get(), false);
  SetActive(currencyObj.get(), false);
  StartRoutine(ShowFinishPanel(isWin));
}

Routine CanvasController::ShowFinishPanel(const bool isWin) {
  if (!isWin) {
    SetActive(gamePanel.get(), false);
    SetActive(finishPanel.get(), true);
    SetActive(failPanel.get(), true);
    if (TextLabel* label = failReasonText.get()) label->text = FailReason();
    ShowStarCounterOnFinishPage();
    PlaySound(runtime(), "fail");
    SendProgressionEvent(runtime(), ProgressionStatus::Fail, currentLevel + 1);
    co_return;
  }
  co_await Seconds{kWinPanelDelay};
  SetActive(gamePanel.get(), false);
  SetActive(finishPanel.get(), true);
  SetActive(winPanel.get(), true);
  ShowStarCounterOnFinishPage();
  PlaySound(runtime(), "win");
  ShowMadePattern();
  ShowWinRefImages();
  if (hasAccuracySlider) SetActive(accuracySliderGroup.get(), true);
  if (hasStars) SetActive(starGroup.get(), true);
  if (hasAccuracySlider || hasStars) StartRoutine(StartSliderAndStarAnimation());
  if (TextLabel* label = levelCompletedTMP.get())
    label->text = "Level " + std::to_string(currentLevel + 1);
  SendProgressionEvent(runtime(), ProgressionStatus::Complete, currentLevel + 1);
}

Routine CanvasController::StartSliderAndStarAnimation() {
  // The bar holds 0..1, so a rate above 100 % is taken as a full bar instead
  // of a fill that could never get there.
  const float rate = Clamp01(AccuracyRate());
  float fill = 0;
  const auto show = [this](const float amount) {
    if (Image* bar = accuracySliderIMG.get()) bar->set_fillAmount(amount);
    if (TextLabel* label = accuracySliderTMP.get()) label->text = PercentText(amount);
  };
  const auto popped = [this] {
    int count = 0;
    for (size_t i = 0; i < std::min(stars.size(), std::size(kStarThresholds)); ++i)
      if (const Star* star = stars[i].get(); star && star->animDone) ++count;
    return count;
  };
  // The stars are in the stored total since the win; the counter counts
  // them up as they pop.
  const auto showTotal = [&] {
    ShowStarTotal(std::min(starTotal, starTotalBeforeWin_ + popped()));
  };
  show(fill);
  while (fill < rate) {
    fill = Clamp01(fill + time().deltaTime() * kAccuracyFillPerSecond);
    show(fill);
    for (size_t i = 0; i < std::size(kStarThresholds); ++i) {
      if (fill <= kStarThresholds[i]) continue;
      if (Star* star = i < stars.size() ? stars[i].get() : nullptr) star->StarAnim();
    }
    showTotal();
    co_await NextFrame{};
  }
  show(rate);
  // The last step may carry the bar past a star that the exact rate does not
  // reach; the player saw it pop, so it counts.
  AwardStars(std::max(popped(), StarsFor(rate)));
  ShowStarTotal(starTotal);
}

}  // namespace suntan::game
