/*
 * Describes HUD component types to a type registry, giving each listed member and operation a
 * string name. The canvas controller has the longest list: its builder goes by reference through
 * the helpers here, each adding one group of entries. The star is listed in place, and the sound
 * settings bring their own list.
 */
#include "hud/registration.h"

#include "hud/canvas_controller.h"
#include "hud/sound_settings.h"
#include "hud/star.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan::game {
namespace {

using C = CanvasController;

// The string and the member pointer are separate: the compiler checks the pointer, but a mistyped
// or changed string still builds and registers the field under another name.
void RegisterTutorialFields(TypeBuilder<C>& type) {
  type.Field("tutorialPanel", &C::tutorialPanel)
      .Field("swipeTutorialPanel", &C::swipeTutorialPanel)
      .Field("endlessTutorialPanel", &C::endlessTutorialPanel)
      .Field("horizontalTutorialPanel", &C::horizontalTutorialPanel)
      .Field("handIcon", &C::handIcon)
      .Field("swipeAnimSpeed", &C::swipeAnimSpeed);
}

void RegisterDisplayFields(TypeBuilder<C>& type) {
  type.Field("hasLevelInfo", &C::hasLevelInfo)
      .Field("levelInfo", &C::levelInfo)
      .Field("hasLevelSlider", &C::hasLevelSlider)
      .Field("levelSlider", &C::levelSlider)
      .Field("hasCurrency", &C::hasCurrency)
      .Field("currencyObj", &C::currencyObj)
      .Field("currencyText", &C::currencyText)
      .Field("gamePanel", &C::gamePanel)
      .Field("sliderFillImage", &C::sliderFillImage)
      .Field("currencyTextAnimScale", &C::currencyTextAnimScale)
      .Field("sliderStageText", &C::sliderStageText)
      .Field("levelSliderSpeed", &C::levelSliderSpeed);
}

void RegisterFinishFields(TypeBuilder<C>& type) {
  type.Field("levelCompletedTMP", &C::levelCompletedTMP)
      .Field("accuracySliderIMG", &C::accuracySliderIMG)
      .Field("accuracySliderTMP", &C::accuracySliderTMP)
      .Field("stars", &C::stars)
      .Field("hasAccuracySlider", &C::hasAccuracySlider)
      .Field("accuracySliderGroup", &C::accuracySliderGroup)
      .Field("hasStars", &C::hasStars)
      .Field("starGroup", &C::starGroup)
      .Field("finishPanel", &C::finishPanel)
      .Field("winPanel", &C::winPanel)
      .Field("failPanel", &C::failPanel)
      .Field("confetti", &C::confetti)
      .Field("timer", &C::timer)
      .Field("doneButton", &C::doneButton);
}

void RegisterProgressFields(TypeBuilder<C>& type) {
  type.Field("maxLevel", &C::maxLevel)
      .Field("loopStartLevel", &C::loopStartLevel)
      .Field("isFixedLevel", &C::isFixedLevel)
      .Field("fixedLevel", &C::fixedLevel)
      .Field("isVideoRecord", &C::isVideoRecord)
      .Field("refImages", &C::refImages);
}

// Run-time values, listed so that the trace can watch them.
void RegisterStateFields(TypeBuilder<C>& type) {
  type.Field("currency", &C::currency)
      .Field("level", &C::level)
      .Field("currentLevel", &C::currentLevel)
      .Field("stageText", &C::stageText)
      .Field("sliderValue", &C::sliderValue)
      .Field("accuracyRate", &C::accuracyRate);
}

// Methods given by pointer alone go in as they are. `SetCurrency` takes two arguments, so a lambda
// unpacks them from one value.
void RegisterOperations(TypeBuilder<C>& type) {
  type.Method("StartLevel", &C::StartLevel)
      .Method("ClickNextButton", &C::ClickNextButton)
      .Method("NextLevel", &C::NextLevel)
      .Method("ClickRestartButton", &C::ClickRestartButton)
      .Method("RestartLevel", &C::RestartLevel)
      .Method("ChangeRefImages", &C::ChangeRefImages)
      // A configured call carries one value: (amount, seconds).
      .Method("SetCurrency", ValueKind::Vec2,
              [](C& canvas, const Value& v) {
                // The amount comes as a float and is cut towards zero: (25.9, 0.5) calls
                // SetCurrency(25, 0.5). std::get throws if the value holds another type than Vec2.
                const Vec2 amountAndTime = std::get<Vec2>(v);
                canvas.SetCurrency(static_cast<int>(amountAndTime.x), amountAndTime.y);
              })
      .Method("StartTutorial", &C::StartTutorial)
      .Method("EndTutorial", &C::EndTutorial)
      .Method("StopTutorial", &C::StopTutorial)
      .Method("FinishLevel", &C::FinishLevel);
}

}  // namespace

void RegisterHudTypes(TypeRegistry& registry) {
  registry.Component<Star>("Star")
      .Field("animDone", &Star::animDone)
      .Field("starColor", &Star::starColor);
  // One builder serves all six helpers, so a new canvas field belongs in one of them rather than
  // in a second Component call.
  auto canvas = registry.Component<CanvasController>("CanvasController");
  RegisterTutorialFields(canvas);
  RegisterDisplayFields(canvas);
  RegisterFinishFields(canvas);
  RegisterProgressFields(canvas);
  RegisterStateFields(canvas);
  RegisterOperations(canvas);
  auto sound = registry.Component<SoundSettings>("SoundSettings");
  // This list lives in the class itself, so a field or method added to the sound settings is
  // registered there and needs no change here.
  SoundSettings::Bind(sound);
}

}  // namespace suntan::game
