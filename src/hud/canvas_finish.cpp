#include <cmath>
#include <string>

#include "flow/feedback.h"
#include "flow/services.h"
#include "hud/canvas_controller.h"
#include "hud/star.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace suntan::game {
namespace {

constexpr float kWinPanelDelay = 1;
constexpr float kAccuracyFillPerSecond = 0.01f * 60;
constexpr float kStarThresholds[] = {0, 0.4f, 0.8f};

void SetActive(GameObject* object, const bool active) {
  if (object) object->SetActive(active);
}

std::string PercentText(const float fill) {
  return std::to_string(static_cast<int>(std::floor(fill * 100))) + "%";
}

}  // namespace

void CanvasController::FinishLevel(const bool isWin) {
  StartRoutine(ShowFinishPanel(isWin));
}

Routine CanvasController::ShowFinishPanel(const bool isWin) {
  if (!isWin) {
    SetActive(gamePanel.get(), false);
    SetActive(finishPanel.get(), true);
    SetActive(failPanel.get(), true);
    PlaySound(runtime(), "fail");
    SendProgressionEvent(runtime(), ProgressionStatus::Fail, currentLevel + 1);
    co_return;
  }
  co_await Seconds{kWinPanelDelay};
  SetActive(gamePanel.get(), false);
  SetActive(finishPanel.get(), true);
  SetActive(winPanel.get(), true);
  PlaySound(runtime(), "win");
  if (hasAccuracySlider) SetActive(accuracySliderGroup.get(), true);
  if (hasStars) SetActive(starGroup.get(), true);
  if (hasAccuracySlider || hasStars) StartRoutine(StartSliderAndStarAnimation());
  if (TextLabel* label = levelCompletedTMP.get())
    label->text = "Level  " + std::to_string(currentLevel + 1);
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
  show(fill);
  while (fill < rate) {
    fill = Clamp01(fill + time().deltaTime() * kAccuracyFillPerSecond);
    show(fill);
    for (size_t i = 0; i < std::size(kStarThresholds); ++i) {
      if (fill <= kStarThresholds[i]) continue;
      if (Star* star = i < stars.size() ? stars[i].get() : nullptr) star->StarAnim();
    }
    co_await NextFrame{};
  }
  show(rate);
}

}  // namespace suntan::game
