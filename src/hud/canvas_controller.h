#pragma once

#include <string>
#include <vector>

#include "flow/event_manager.h"
#include "hud/star.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan::game {

// The head-up display: panels, labels, the progress slider, the reference
// pictures and the currency, plus the player's progress through the levels.
// Writers set the value properties, which redraw what they show.
class CanvasController : public Component {
 public:
  static inline Ref<CanvasController> instance;

  // Tutorials.
  Ref<GameObject> tutorialPanel;
  Ref<GameObject> swipeTutorialPanel;
  Ref<GameObject> endlessTutorialPanel;
  Ref<GameObject> horizontalTutorialPanel;
  Ref<RectTransform> handIcon;
  bool movable = true;
  float minPosXSwipeStencil = -180, minPosYSwipeStencil = 100;
  float maxPosXSwipeStencil = 150, maxPosYSwipeStencil = 100;
  float minPosXSwipeSwimSuit = -50, minPosYSwipeSwimSuit = 100;
  float maxPosXSwipeSwimSuit = -50, maxPosYSwipeSwimSuit = -400;
  float minPosXDragStencil = -50, minPosYDragStencil = -500;
  float maxPosXDragStencil = -50, maxPosYDragStencil = 100;
  float minPosXDragSunCream = 150, minPosYDragSunCream = -350;
  float maxPosXDragSunCream = -200, maxPosYDragSunCream = 0;
  float minPosX = -184, maxPosX = 100;
  float swipeAnimSpeed = 350;
  RoutineHandle horizontalMoveHandIcon;
  RoutineHandle swipeMoveHandIcon;
  RoutineHandle currencyCo;

  // Display.
  bool hasLevelInfo = false;
  Ref<TextLabel> levelInfo;
  bool hasLevelSlider = false;
  Ref<GameObject> levelSlider;
  bool hasCurrency = false;
  Ref<GameObject> currencyObj;
  Ref<TextLabel> currencyText;
  Ref<GameObject> gamePanel;
  Ref<Image> sliderFillImage;
  Vec3 currencyTextAnimScale{1, 1, 1};
  Ref<TextLabel> sliderStageText;
  float levelSliderSpeed = 0;

  // Finish panel.
  Ref<TextLabel> levelCompletedTMP;
  Ref<Image> accuracySliderIMG;
  Ref<TextLabel> accuracySliderTMP;
  std::vector<Ref<Star>> stars;
  bool hasAccuracySlider = false;
  Ref<GameObject> accuracySliderGroup;
  bool hasStars = false;
  Ref<GameObject> starGroup;
  Ref<GameObject> finishPanel;
  Ref<GameObject> winPanel;
  Ref<GameObject> failPanel;
  Ref<GameObject> confetti;  // a template
  Ref<GameObject> timer;
  Ref<GameObject> doneButton;
  // The result beside what was asked for: the made pattern (a picture of the
  // body's skin under the drop target) and slots for the reference pictures.
  Ref<Image> madePatternImage;
  std::vector<Ref<GameObject>> winRefImages;
  float madePatternSize = 0.27f;  // world units across, about a laid sheet
  Ref<TextLabel> failReasonText;
  // Says where the shared picture went, where the system does not say it.
  Ref<TextLabel> shareInfoText;
  // The stars earned in all, kept with the progress; apart from the currency.
  Ref<TextLabel> starTotalText;
  // At the finish the body comes up under the top of the screen: these go,
  // and the star counter (`currencyObj`) moves to this anchored position.
  std::vector<Ref<GameObject>> hiddenAtFinish;
  Vec2 starCounterAtFinish{-14, -20};

  // Progress.
  int maxLevel = 10;
  int loopStartLevel = 10;
  bool isFixedLevel = false;
  int fixedLevel = 0;
  bool isVideoRecord = false;
  std::vector<Ref<GameObject>> refImages;  // slots, each with an Image

  // State.
  float currency = 0;
  int level = 0;
  int currentLevel = 0;
  std::string stageText;
  float sliderValue = 0;
  RoutineHandle showSliderValue;
  float accuracyRate = 0;
  int starTotal = 0;

  float Currency() const { return currency; }
  void set_Currency(float value);
  int Level() const { return level; }
  void set_Level(int value);
  int CurrentLevel() const { return currentLevel; }
  void set_CurrentLevel(int value);
  const std::string& StageText() const { return stageText; }
  void set_StageText(const std::string& value);
  float SliderValue() const { return sliderValue; }
  void set_SliderValue(float value);
  float AccuracyRate() const { return accuracyRate / 100.0f; }
  void set_AccuracyRate(float value) { accuracyRate = value; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartLevel();
  // Shows the level just built: its first stage and its reference pictures.
  void LevelBuilt(const suntan::game::Level& built);
  void ClickNextButton();
  void NextLevel();
  void ClickRestartButton();
  void RestartLevel();
  void ChangeRefImages();
  // The reference picture of the level's `card`th correct stencil shows its
  // tick once that stencil is done.
  void TickRefImage(int card);
  bool RefImageTicked(int card) const;
  void SetCurrency(int value, float time);
  void GameObjectActivater(GameObject* obj, bool enable);
  // Slides a UI element towards `endPosition`, closing a fixed share of the
  // gap each frame; the caller starts it on its own component.
  static Routine GoToTargetPosition(Ref<RectTransform> element, Vec3 endPosition);

  // Tutorials: raised through EventManager.StartTutorial, stopped by whoever
  // sees the gesture.
  void StartTutorial(TutorialTypes tutorialType);
  void EndTutorial();
  void StopTutorial();
  // The tutorial's "Skip": ends it as doing its gesture would.
  void SkipTutorial();
  Routine CheckScreenClicked();
  Routine SwipeMoveHandIcon(float minPosX, float minPosY, float maxPosX, float maxPosY,
                            float waitTime);
  Routine MoveHandIcon();

  // Clears the top of the screen for the finish, from the end of the last
  // stencil stage on.
  void ClearHudForFinish();
  void ShowStarCounterOnFinishPage();
  // The finish panel, opened by EventManager.FinishLevel.
  void FinishLevel(bool isWin);
  Routine ShowFinishPanel(bool isWin);
  Routine StartSliderAndStarAnimation();
  // Why a failed level failed, in the player's words, from what was laid.
  static std::string FailReason();
  // The win page's Share: a picture of the result, to the platform's share.
  void Share();
  // How many stars a finished bar shows for an accuracy rate of 0..1.
  static int StarsFor(float rate);

  static void Bind(TypeBuilder<CanvasController>& b) {
    BindTutorialFields(b);
    BindDisplayFields(b);
    BindFinishFields(b);
    BindProgressFields(b);
    BindStateFields(b);
    BindOperations(b);
  }

 private:
  static void BindTutorialFields(TypeBuilder<CanvasController>& b) {
    SUNTAN_FIELD(b, tutorialPanel);
    SUNTAN_FIELD(b, swipeTutorialPanel);
    SUNTAN_FIELD(b, endlessTutorialPanel);
    SUNTAN_FIELD(b, horizontalTutorialPanel);
    SUNTAN_FIELD(b, handIcon);
    SUNTAN_FIELD(b, swipeAnimSpeed);
  }
  static void BindDisplayFields(TypeBuilder<CanvasController>& b) {
    SUNTAN_FIELD(b, hasLevelInfo);
    SUNTAN_FIELD(b, levelInfo);
    SUNTAN_FIELD(b, hasLevelSlider);
    SUNTAN_FIELD(b, levelSlider);
    SUNTAN_FIELD(b, hasCurrency);
    SUNTAN_FIELD(b, currencyObj);
    SUNTAN_FIELD(b, currencyText);
    SUNTAN_FIELD(b, gamePanel);
    SUNTAN_FIELD(b, sliderFillImage);
    SUNTAN_FIELD(b, currencyTextAnimScale);
    SUNTAN_FIELD(b, sliderStageText);
    SUNTAN_FIELD(b, levelSliderSpeed);
  }
  static void BindFinishFields(TypeBuilder<CanvasController>& b) {
    SUNTAN_FIELD(b, levelCompletedTMP);
    SUNTAN_FIELD(b, accuracySliderIMG);
    SUNTAN_FIELD(b, accuracySliderTMP);
    SUNTAN_FIELD(b, stars);
    SUNTAN_FIELD(b, hasAccuracySlider);
    SUNTAN_FIELD(b, accuracySliderGroup);
    SUNTAN_FIELD(b, hasStars);
    SUNTAN_FIELD(b, starGroup);
    SUNTAN_FIELD(b, finishPanel);
    SUNTAN_FIELD(b, winPanel);
    SUNTAN_FIELD(b, failPanel);
    SUNTAN_FIELD(b, confetti);
    SUNTAN_FIELD(b, timer);
    SUNTAN_FIELD(b, doneButton);
    SUNTAN_FIELD(b, madePatternImage);
    SUNTAN_FIELD(b, winRefImages);
    SUNTAN_FIELD(b, madePatternSize);
    SUNTAN_FIELD(b, failReasonText);
    SUNTAN_FIELD(b, shareInfoText);
    SUNTAN_FIELD(b, starTotalText);
    SUNTAN_FIELD(b, hiddenAtFinish);
    SUNTAN_FIELD(b, starCounterAtFinish);
  }
  static void BindProgressFields(TypeBuilder<CanvasController>& b) {
    SUNTAN_FIELD(b, maxLevel);
    SUNTAN_FIELD(b, loopStartLevel);
    SUNTAN_FIELD(b, isFixedLevel);
    SUNTAN_FIELD(b, fixedLevel);
    SUNTAN_FIELD(b, isVideoRecord);
    SUNTAN_FIELD(b, refImages);
  }
  // Run-time values, listed so that the trace can watch them.
  static void BindStateFields(TypeBuilder<CanvasController>& b) {
    SUNTAN_FIELD(b, currency);
    SUNTAN_FIELD(b, level);
    SUNTAN_FIELD(b, currentLevel);
    SUNTAN_FIELD(b, stageText);
    SUNTAN_FIELD(b, sliderValue);
    SUNTAN_FIELD(b, accuracyRate);
    SUNTAN_FIELD(b, starTotal);
  }
  static void BindOperations(TypeBuilder<CanvasController>& b) {
    SUNTAN_METHOD(b, StartLevel);
    SUNTAN_METHOD(b, ClickNextButton);
    SUNTAN_METHOD(b, SkipTutorial);
    SUNTAN_METHOD(b, NextLevel);
    SUNTAN_METHOD(b, ClickRestartButton);
    SUNTAN_METHOD(b, RestartLevel);
    SUNTAN_METHOD(b, ChangeRefImages);
    // A configured call carries one value: (amount, seconds).
    b.Method("SetCurrency", ValueKind::Vec2, [](CanvasController& canvas, const Value& v) {
      const Vec2 amountAndTime = std::get<Vec2>(v);
      canvas.SetCurrency(static_cast<int>(amountAndTime.x), amountAndTime.y);
    });
    SUNTAN_METHOD(b, GameObjectActivater);
    SUNTAN_METHOD(b, StartTutorial);
    SUNTAN_METHOD(b, EndTutorial);
    SUNTAN_METHOD(b, StopTutorial);
    SUNTAN_METHOD(b, FinishLevel);
    SUNTAN_METHOD(b, Share);
  }

  void RestoreProgress();
  void ShowRefImages(const suntan::game::Level& shown);
  // Keeps `level` inside the level list when the list has changed since it was stored.
  void KeepLevelInList();
  Routine ShowSliderValue(float value);
  Routine CurrencyAnimWithTime(int value, float time);
  void StartSwipeTutorial(TutorialTypes type, float fromX, float fromY, float toX, float toY,
                          float waitTime);
  void StopSwipeHand();
  // The hand of a tutorial whose gesture has a place in the scene goes where
  // that gesture goes, found anew on every pass.
  // The authored path is the fallback while those objects are missing.
  Routine TraceGestureHand(TutorialTypes type, float fromX, float fromY, float toX, float toY,
                           float waitTime);
  std::vector<Vec2> GesturePath(TutorialTypes type);
  Vec2 CanvasPoint(const Vec3& world) const;
  void SetTutorialText(TutorialTypes type);
  void ShowMadePattern();
  void ShowWinRefImages();
  // Raises the stored total to hold `count` stars of this level: a level's
  // stars count once, at their best.
  void AwardStars(int count);
  void ShowStarTotal(int total);
  int NextLevelIndex() const;
  int NextCurrentLevel() const;
  // A won level is passed at once: the store resumes at the next level and
  // holds its stars, whether the player presses Next, quits or reloads.
  void KeepProgressOfAWin();

  void ShowStencilHandAgainAfterARejectedDrop();
  void HoldTheSlideHintUntilItHelps();
  bool SlideWouldHelp() const;

  int starTotalBeforeWin_ = 0;
  bool skipping_ = false;
  TutorialTypes gestureToShowAgain_ = TutorialTypes::None;

  Ref<EventManager> subscribedTo_;
};

}  // namespace suntan::game
