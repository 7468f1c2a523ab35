#pragma once

#include <string>
#include <vector>

#include "flow/event_manager.h"
#include "flow/game_states.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace suntan {
class Image;
class RectTransform;
class TextLabel;
}  // namespace suntan

namespace suntan::game {

class Star;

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
  void OnDestroy() override;

  void StartLevel();
  void ClickNextButton();
  void NextLevel();
  void ClickRestartButton();
  void RestartLevel();
  void ChangeRefImages();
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
  Routine CheckScreenClicked();
  Routine SwipeMoveHandIcon(float minPosX, float minPosY, float maxPosX, float maxPosY,
                            float waitTime);
  Routine MoveHandIcon();

  // The finish panel, opened by EventManager.FinishLevel.
  void FinishLevel(bool isWin);
  Routine ShowFinishPanel(bool isWin);
  Routine StartSliderAndStarAnimation();

 private:
  void RestoreProgress();
  // Keeps `level` inside the level list when the list has changed since it was stored.
  void KeepLevelInList();
  Routine ShowSliderValue(float value);
  Routine CurrencyAnimWithTime(int value, float time);
  void StartSwipeTutorial(TutorialTypes type, float fromX, float fromY, float toX, float toY,
                          float waitTime);
  void StopSwipeHand();

  Ref<EventManager> subscribedTo_;
};

}  // namespace suntan::game
