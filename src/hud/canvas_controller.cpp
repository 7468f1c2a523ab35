/*
 * Keeps the player's progress and shows it on the HUD. Awake restores the saved counters and
 * subscribes to the game's events, and the built level then fills the stage text and the reference
 * pictures. `level` is the index of the content and may loop, while `currentLevel` counts
 * completed levels. A win writes the next values to the store and leaves the fields on the level
 * just won; NextLevel then advances the fields and reloads the scene, whose controller reads the
 * store again.
 */
#include "hud/canvas_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "flow/level_creater.h"
#include "flow/services.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/number_format.h"
#include "platform/core/runtime.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan::game {
namespace {

constexpr const char* kLevelKey = "level";
constexpr const char* kCurrentLevelKey = "currentLevel";
constexpr const char* kCurrencyKey = "Currency";
constexpr const char* kStarTotalKey = "Stars";
// The best stars of one level, with that level's "currentLevel": levels are
// passed in order and a passed level is not played again, so the one level
// whose stars can still grow is the last one won, and this pair is each
// level's best. A save without them (from before they were kept) has its
// total under "Stars" and counts its next win whole.
constexpr const char* kBestStarsLevelKey = "BestStarsLevel";
constexpr const char* kBestStarsKey = "BestStars";
constexpr float kCurrencyRestScale = 0.82586f;
// One below the largest int, so that currentLevel + 1 cannot overflow.
constexpr int kMaxCurrentLevel = std::numeric_limits<int>::max() - 1;
// The child of a reference picture's slot shown once its stencil is done.
constexpr const char* kTickName = "Tick";

void SetText(TextLabel* label, const std::string& text) {
  if (label) label->text = text;
}

// The stored amount, whole; a save that kept it as an integer still counts.
int StoredCurrency(const PreferenceStore& store) {
  const std::optional<PreferenceValue> stored = store.Find(kCurrencyKey);
  if (!stored) return 0;
  if (const auto* whole = std::get_if<std::int32_t>(&*stored)) return *whole;
  const float amount = std::get<float>(*stored);
  // Infinity and NaN have no int value, and converting them would be undefined behaviour.
  if (!std::isfinite(amount)) return 0;
  // The fraction is dropped, so 12.9 counts as 12. The limits lie inside the range of a 32-bit
  // int, which keeps the conversion defined for huge amounts.
  return static_cast<int>(std::clamp(std::trunc(amount), -2.0e9f, 2.0e9f));
}

// Levels completed never go below 0, and the number shown, one more, must
// still be a number: a damaged save that says otherwise counts as none.
int StoredCurrentLevel(const PreferenceStore& store) {
  const int stored = store.GetInt(kCurrentLevelKey);
  if (stored >= 0 && stored <= kMaxCurrentLevel) return stored;
  Log::Warning("stored currentLevel " + std::to_string(stored) + " is outside 0.." +
               std::to_string(kMaxCurrentLevel) + "; starting from 0");
  return 0;
}

}  // namespace

// --- value properties --------------------------------------------------------

void CanvasController::set_Currency(const float value) {
  currency = value;
  PreferenceStore& store = Preferences(runtime());
  if (store.HasKey(kCurrencyKey)) {
    store.SetFloat(kCurrencyKey, value);
    SetText(currencyText.get(), FormatGeneral(value));
  } else {
    store.SetFloat(kCurrencyKey, 0);
    SetText(currencyText.get(), "0");
  }
}

void CanvasController::set_Level(const int value) {
  level = value;
  Preferences(runtime()).SetInt(kLevelKey, value);
}

void CanvasController::set_CurrentLevel(const int value) {
  currentLevel = value;
  Preferences(runtime()).SetInt(kCurrentLevelKey, value);
  SetText(levelInfo.get(), "Level " + std::to_string(value));
}

void CanvasController::set_StageText(const std::string& value) {
  stageText = value;
  SetText(sliderStageText.get(), value);
}

void CanvasController::set_SliderValue(const float value) {
  sliderValue = value;
  // The earlier slide is stopped first, or two routines would pull the same fill towards different
  // values. The new one starts from wherever the fill stands.
  if (showSliderValue.running()) StopRoutine(showSliderValue);
  // Zero is a reset: the bar empties at once, without a slide.
  if (value == 0) {
    if (Image* fill = sliderFillImage.get()) fill->fillAmount = 0;
    return;
  }
  showSliderValue = StartRoutine(ShowSliderValue(value));
}

Routine CanvasController::ShowSliderValue(const float value) {
  if (!sliderFillImage) co_return;
  // Whatever the distance, the fill covers it in 1 / levelSliderSpeed seconds.
  // Taken as a magnitude so that a lower value is approached, not fled.
  const float difference = std::abs(value - sliderFillImage->fillAmount);
  // The image is fetched again on each pass, because it may be destroyed while the routine waits
  // for the next frame.
  while (Image* fill = sliderFillImage.get()) {
    if (fill->fillAmount == value) co_return;
    // From 0.2 to 0.7 the difference is 0.5; with a speed of 2 and frames of 0.1 s each step is
    // 0.1, so five frames, or 1 / 2 s, complete it. MoveTowards does not pass its target but lands
    // on it, which the equality test above relies on.
    fill->fillAmount =
        MoveTowards(fill->fillAmount, value, difference * levelSliderSpeed * time().deltaTime());
    co_await NextFrame{};
  }
}

// --- life --------------------------------------------------------------------

void CanvasController::Awake() {
  instance = this;
  // Must come before the progression event, which reports the restored currentLevel.
  RestoreProgress();
  SendProgressionEvent(runtime(), ProgressionStatus::Start, currentLevel + 1);
  if (EventManager* events = EventManager::instance.get()) {
    SubscribeGameEvents(*events, this);
    events->OnLevelBuilt.Add(this, &CanvasController::LevelBuilt);
    // Remembered so that OnDestroy unsubscribes from this very manager, even if another has become
    // the instance by then.
    subscribedTo_ = events;
  } else {
    Log::Error("CanvasController: no EventManager was created before it");
  }
}

void CanvasController::RestoreProgress() {
  PreferenceStore& store = Preferences(runtime());
  if (isFixedLevel) {
    // A fixed level wipes the whole preference store, settings and stars included, on each Awake.
    // fixedLevel counts from 1, so 3 is stored as index 2, and the read below finds that value.
    store.DeleteAll();
    set_Level(fixedLevel - 1);
  }
  if (store.HasKey(kLevelKey)) set_Level(store.GetInt(kLevelKey));
  // Follows the read, so an index the level list cannot serve is replaced before anything uses it.
  KeepLevelInList();
  // Assigned to the field directly, so neither the store nor the label is written here.
  if (store.HasKey(kCurrentLevelKey)) currentLevel = StoredCurrentLevel(store);
  starTotal = std::max(0, store.GetInt(kStarTotalKey));
}

// Adds only what this win improves on. With 2 stars kept for this level, a win with 3 adds 1 to
// the total, and a win with 1 changes nothing. The first win of another level counts whole and
// replaces the kept pair.
void CanvasController::AwardStars(const int count) {
  PreferenceStore& store = Preferences(runtime());
  const bool sameLevel =
      store.HasKey(kBestStarsLevelKey) && store.GetInt(kBestStarsLevelKey) == currentLevel;
  // Holding the stored best within 0..count means `gained` cannot be negative, whatever a damaged
  // save contains.
  const int best = sameLevel ? std::clamp(store.GetInt(kBestStarsKey), 0, count) : 0;
  if (sameLevel && count <= best) return;
  const int gained = count - best;
  // The room left is tested by subtraction, so the sum is formed only when it fits; otherwise the
  // total stays at the largest int.
  starTotal = starTotal > std::numeric_limits<int>::max() - gained ? std::numeric_limits<int>::max()
                                                                   : starTotal + gained;
  store.SetInt(kStarTotalKey, starTotal);
  store.SetInt(kBestStarsLevelKey, currentLevel);
  store.SetInt(kBestStarsKey, count);
}

void CanvasController::ShowStarTotal(const int total) {
  SetText(starTotalText.get(), std::to_string(total));
}

// Past the authored list the made levels go on without end; without them
// the list loops.
int CanvasController::NextLevelIndex() const {
  const LevelCreater* creater = LevelCreater::instance.get();
  if (creater && creater->MakesLevels() && level >= maxLevel)
    return level < kMaxCurrentLevel ? level + 1 : level;
  // With maxLevel 19 and loopStartLevel 5, level 18 leads to 19 and 19 leads back to 5. Where
  // levels are made, the branch above takes 19 on to 20.
  return level < maxLevel ? level + 1 : loopStartLevel;
}

int CanvasController::NextCurrentLevel() const {
  return currentLevel < kMaxCurrentLevel ? currentLevel + 1 : kMaxCurrentLevel;
}

void CanvasController::KeepProgressOfAWin() {
  // The store moves on; the fields keep this level, which the win page shows
  // and Next advances from (to the same values).
  PreferenceStore& store = Preferences(runtime());
  store.SetInt(kLevelKey, NextLevelIndex());
  store.SetInt(kCurrentLevelKey, NextCurrentLevel());
  // Taken before AwardStars raises the total, so the amounts before and after the win are both at
  // hand. AwardStars keys the stars by the currentLevel field, which must still be that of the
  // level just won.
  starTotalBeforeWin_ = starTotal;
  AwardStars(StarsFor(Clamp01(AccuracyRate())));
}

void CanvasController::KeepLevelInList() {
  // This runs from Awake, when the LevelCreater may not have set its instance yet; the scene is
  // then searched for it.
  const LevelCreater* creater = LevelCreater::instance ? LevelCreater::instance.get()
                                                       : runtime().FindObjectOfType<LevelCreater>();
  if (!creater || creater->levels.empty()) return;
  const int count = static_cast<int>(creater->levels.size());
  // Where levels are made, any index from 0 up is valid; otherwise it must lie within the list.
  if (level >= 0 && (level < count || creater->MakesLevels())) return;
  // The loop start is itself configured and may lie outside the list, in which case level 0 is
  // played. With 20 levels and a loop start of 5, a stored 30 becomes 5, and set_Level saves it.
  const int kept = loopStartLevel >= 0 && loopStartLevel < count ? loopStartLevel : 0;
  Log::Warning("stored level " + std::to_string(level) + " is outside the " +
               std::to_string(count) + " levels; playing level " + std::to_string(kept));
  set_Level(kept);
}

void CanvasController::Start() {
  GameObjectActivater(currencyObj.get(), hasCurrency);
  if (TextLabel* label = levelInfo.get()) label->gameObject().SetActive(hasLevelInfo);
  ShowStarTotal(starTotal);
}

void CanvasController::OnDestroy() {
  // Uses the remembered manager through its reference; if it has already gone, there is nothing to
  // unsubscribe from.
  if (EventManager* events = subscribedTo_.get()) {
    UnsubscribeGameEvents(*events, this);
    events->OnLevelBuilt.Remove(this, &CanvasController::LevelBuilt);
  }
  subscribedTo_ = nullptr;
  if (instance == this) instance = nullptr;
}

// --- operations --------------------------------------------------------------

void CanvasController::StartLevel() {
  GameObjectActivater(winPanel.get(), false);
  GameObjectActivater(failPanel.get(), false);
  GameObjectActivater(finishPanel.get(), false);
  GameObjectActivater(gamePanel.get(), true);
}

void CanvasController::LevelBuilt(const suntan::game::Level& built) {
  // Play starts at the first stage, and there is one stage for each correct stencil: with three of
  // them the text reads "1/3".
  set_StageText("1/" + std::to_string(built.correctStencilCount));
  ShowRefImages(built);
}

void CanvasController::ClickNextButton() {
  NextLevel();
}

void CanvasController::NextLevel() {
  // Both steps count from the fields and not from the store, which a win has already moved on;
  // reading the store here would skip a level. They must be saved before the scene loads, since
  // the next controller restores itself from there.
  set_Level(NextLevelIndex());
  set_CurrentLevel(NextCurrentLevel());
  runtime().LoadScene(1);
}

void CanvasController::ClickRestartButton() {
  RestartLevel();
}

void CanvasController::RestartLevel() {
  runtime().LoadScene(1);
}

void CanvasController::ChangeRefImages() {
  const LevelCreater* creater = LevelCreater::instance.get();
  if (const suntan::game::Level* current = creater ? creater->LevelAt(level) : nullptr)
    ShowRefImages(*current);
}

void CanvasController::ShowRefImages(const suntan::game::Level& shown) {
  // Only pairs of picture and slot are handled. Surplus pictures are reported and dropped, and
  // surplus slots stay as the scene has them.
  const size_t count = std::min(shown.refImages.size(), refImages.size());
  if (count < shown.refImages.size()) {
    Log::Warning("level " + std::to_string(level) + " has " +
                 std::to_string(shown.refImages.size()) + " reference pictures but only " +
                 std::to_string(refImages.size()) + " slots; the rest are not shown");
  }
  for (size_t i = 0; i < count; ++i) {
    GameObject* slot = refImages[i].get();
    if (!slot) continue;
    slot->SetActive(true);
    // A picture that could not be drawn is nullptr and still assigned, which clears the slot's
    // previous sprite.
    if (Image* image = slot->GetComponent<Image>()) image->sprite = shown.refImages[i];
  }
}

void CanvasController::TickRefImage(const int card) {
  // Cards count from 0; a number outside the slots is ignored, as is an empty slot.
  GameObject* slot = card >= 0 && card < static_cast<int>(refImages.size())
                         ? refImages[static_cast<size_t>(card)].get()
                         : nullptr;
  if (!slot) return;
  for (Transform* child : slot->transform().children())
    if (child->gameObject().name() == kTickName) child->gameObject().SetActive(true);
}

bool CanvasController::RefImageTicked(const int card) const {
  const GameObject* slot = card >= 0 && card < static_cast<int>(refImages.size())
                               ? refImages[static_cast<size_t>(card)].get()
                               : nullptr;
  if (!slot) return false;
  // The first child with that name decides, by its own active flag.
  for (const Transform* child : slot->transform().children())
    if (child->gameObject().name() == kTickName) return child->gameObject().activeSelf();
  return false;
}

void CanvasController::SetCurrency(const int value, const float time) {
  // Two counting routines at once would overwrite each other's amounts in the store and the label.
  if (currencyCo.running()) StopRoutine(currencyCo);
  currencyCo = StartRoutine(CurrencyAnimWithTime(value, time));
}

Routine CanvasController::CurrencyAnimWithTime(const int value, const float time) {
  float moneyCount = 0;
  // Read once before the loop. Each step writes this start plus the share reached so far, so
  // rounding does not build up: with 100 stored and 50 to add, halfway gives 125.
  const int currentMoney = StoredCurrency(Preferences(runtime()));
  float t = 0;
  if (TextLabel* label = currencyText.get())
    label->transform().SetLocalScale(currencyTextAnimScale);
  while (t < 1) {
    // A zero duration reaches the full amount at the first step.
    t = time > 0 ? t + this->time().deltaTime() / time : 1.0f;
    moneyCount = Lerp(0.0f, static_cast<float>(value), t);
    set_Currency(static_cast<float>(currentMoney + static_cast<int>(std::trunc(moneyCount))));
    co_await NextFrame{};
  }
  if (TextLabel* label = currencyText.get())
    label->transform().SetLocalScale(Vec3(kCurrencyRestScale));
  set_Currency(static_cast<float>(currentMoney + static_cast<int>(std::trunc(moneyCount))));
  currencyCo = RoutineHandle();
}

void CanvasController::GameObjectActivater(GameObject* obj, const bool enable) {
  if (obj) obj->SetActive(enable);
}

Routine CanvasController::GoToTargetPosition(const Ref<RectTransform> element,
                                             const Vec3 endPosition) {
  // Eases out: each frame covers a share of the distance that is left, 8% for a frame of 0.02 s.
  // Such steps shrink without ever arriving, so within 0.1 units the element is set exactly on the
  // end position. The reference is held by value, since the routine outlives the call that made
  // it, and the loop ends if the element is destroyed.
  while (RectTransform* rect = element.get()) {
    const Vec3 p = rect->anchoredPosition3D();
    if (glm::length(p - endPosition) <= 0.1f) {
      rect->SetAnchoredPosition3D(endPosition);
      co_return;
    }
    // The limit of 1 matters for frames longer than 0.25 s, which would otherwise carry the
    // element past its end position.
    const float step = Clamp01(rect->runtime().time().deltaTime() * 4.0f);
    rect->SetAnchoredPosition3D(p + (endPosition - p) * step);
    co_await NextFrame{};
  }
}

}  // namespace suntan::game
