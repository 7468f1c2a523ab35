#include "timers/registration.h"

#include "timers/codecs.h"
#include "timers/extensions.h"
#include "timers/recorder.h"
#include "timers/text_time.h"
#include "timers/time_conversion.h"
#include "timers/time_segments.h"
#include "timers/timer_components.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom {

namespace {

using Extensions::TimerPercentage_X_H;
using Extensions::TimerRecorder_X_H;
using Extensions::TimerText_X_H;
using Extensions::TimerWaves_X_H;
using Extensions::Wave;

void RegisterEnums(suntan::TypeRegistry& registry) {
  registry.Enum<Update_Ts>(
      "Update_Ts",
      {{"Fixed", Update_Ts::Fixed}, {"Normal", Update_Ts::Normal}, {"Late", Update_Ts::Late}});
  registry.Enum<Time_Ts>("Time_Ts", {{"Seconds", Time_Ts::Seconds},
                                     {"Minutes", Time_Ts::Minutes},
                                     {"Hours", Time_Ts::Hours},
                                     {"Days", Time_Ts::Days}});
  registry.Enum<Clock_Ts>("Clock_Ts", {{"Normal", Clock_Ts::Normal}, {"Names", Clock_Ts::Names}});
  registry.Enum<TimerPlaysOn>("TimerPlaysOn", {{"None", TimerPlaysOn::None},
                                               {"Awake", TimerPlaysOn::Awake},
                                               {"OnEnable", TimerPlaysOn::OnEnable},
                                               {"Start", TimerPlaysOn::Start}});
}

void RegisterRecords(suntan::TypeRegistry& registry) {
  registry.Record<CooldownTimer>("CooldownTimer")
      .Field("cooldown", &CooldownTimer::cooldown)
      .Field("Unscaled", &CooldownTimer::Unscaled)
      .Field("inverted", &CooldownTimer::inverted);
  registry.Record<InfiniteTimer>("InfiniteTimer").Field("Unscaled", &InfiniteTimer::Unscaled);
  registry.Record<TimerEvents_1>("TimerEvents_1").Field("CurrentTime", &TimerEvents_1::CurrentTime);
  registry.Record<TimerEvents_2>("TimerEvents_2")
      .Field("Started", &TimerEvents_2::Started)
      .Field("Restarted", &TimerEvents_2::Restarted)
      .Field("Stoped", &TimerEvents_2::Stoped);
  registry.Record<TimerEvents_3>("TimerEvents_3")
      .Field("Paused", &TimerEvents_3::Paused)
      .Field("Resumed", &TimerEvents_3::Resumed);
  registry.Record<TimerEvents_4>("TimerEvents_4").Field("Ready", &TimerEvents_4::Ready);
  registry.Record<Wave>("Wave")
      .Field("waveTime", &Wave::waveTime)
      .Field("multiplier", &Wave::multiplier)
      .Field("maxRepeat", &Wave::maxRepeat)
      .Field("OnWaved", &Wave::OnWaved);
}

void RegisterTimers(suntan::TypeRegistry& registry) {
  registry.Component<Updates_M>("Updates_M");

  registry.Component<AUpdatedClass>("AUpdatedClass")
      .Field("type", &AUpdatedClass::type)
      .Method("Type", static_cast<void (AUpdatedClass::*)(Update_Ts)>(&AUpdatedClass::Type))
      .Method("TypedUpdate", &AUpdatedClass::TypedUpdate);

  registry.Component<ATimer_H>("ATimer_H")
      .Extends<AUpdatedClass>()
      .Field("playOn", &ATimer_H::playOn)
      .Field("delay", &ATimer_H::delay)
      .Field("currentTime", &ATimer_H::currentTime)
      .Field("start_restart_stop", &ATimer_H::start_restart_stop)
      .Field("pause_resume", &ATimer_H::pause_resume)
      .Method("StartTimer", &ATimer_H::StartTimer)
      .Method("RestartTimer", &ATimer_H::RestartTimer)
      .Method("StopTimer", &ATimer_H::StopTimer)
      .Method("PauseTimer", &ATimer_H::PauseTimer)
      .Method("ResumeTimer", &ATimer_H::ResumeTimer)
      .Method("CheckStartTimer", &ATimer_H::CheckStartTimer);

  registry.Component<CooldownTimer_H>("CooldownTimer_H")
      .Extends<ATimer_H>()
      .Field("ready", &CooldownTimer_H::ready)
      .Field("currentType", &CooldownTimer_H::currentType)
      .Field("loop", &CooldownTimer_H::loop)
      .Field("timer", &CooldownTimer_H::timer)
      .Method("ToggleInverted", &CooldownTimer_H::ToggleInverted)
      .Method("IsReady", &CooldownTimer_H::IsReady)
      .Method("Loop", static_cast<void (CooldownTimer_H::*)(bool)>(&CooldownTimer_H::Loop));

  registry.Component<InfiniteTimer_H>("InfiniteTimer_H")
      .Extends<ATimer_H>()
      .Field("timer", &InfiniteTimer_H::timer);
}

template <class T>
suntan::TypeBuilder<T> RegisterExtension(suntan::TypeRegistry& registry, std::string name) {
  auto builder = registry.Component<T>(std::move(name));
  builder.template Extends<AUpdatedClass>()
      .Method("Starting", &T::Starting)
      .Method("Ready", &T::Ready);
  return builder;
}

void RegisterExtensions(suntan::TypeRegistry& registry) {
  RegisterExtension<TimerText_X_H>(registry, "TimerText_X_H")
      .Field("clockMaxType", &TimerText_X_H::clockMaxType)
      .Field("textFormat", &TimerText_X_H::textFormat)
      .Field("CurrentTime", &TimerText_X_H::CurrentTime)
      .Field("ClockCurrentTime", &TimerText_X_H::ClockCurrentTime);

  RegisterExtension<TimerPercentage_X_H>(registry, "TimerPercentage_X_H")
      .Field("CurrentTimePercentage", &TimerPercentage_X_H::CurrentTimePercentage)
      .Field("CurrentTime100Percentage", &TimerPercentage_X_H::CurrentTime100Percentage)
      .Field("CurrentPercentageColor", &TimerPercentage_X_H::CurrentPercentageColor)
      .Field("gradient", &TimerPercentage_X_H::gradient);

  RegisterExtension<TimerWaves_X_H>(registry, "TimerWaves_X_H")
      .Field("waves", &TimerWaves_X_H::waves);

  RegisterExtension<TimerRecorder_X_H>(registry, "TimerRecorder_X_H")
      .Field("Recorded", &TimerRecorder_X_H::Recorded)
      .Method("Record", &TimerRecorder_X_H::Record);
}

void RegisterSegments(suntan::TypeRegistry& registry) {
  registry.Component<TimeSegment>("TimeSegment")
      .Field("iconImage", &TimeSegment::iconImage)
      .Field("nameText", &TimeSegment::nameText)
      .Field("timeText", &TimeSegment::timeText)
      .Field("format", &TimeSegment::format);

  registry.Component<TimeSegmentsController>("TimeSegmentsController")
      .Extends<AUpdatedClass>()
      .Field("recorder", &TimeSegmentsController::recorder)
      .Field("currentTimeText", &TimeSegmentsController::currentTimeText)
      .Field("segmentPrefab", &TimeSegmentsController::segmentPrefab)
      .Field("segmentsHolder", &TimeSegmentsController::segmentsHolder)
      .Method("UpdateUI", &TimeSegmentsController::UpdateUI)
      .Method("GetNewSegment", &TimeSegmentsController::GetNewSegment);
}

}  // namespace

void RegisterTallyloomTypes(suntan::TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterRecords(registry);
  RegisterTimers(registry);
  RegisterExtensions(registry);
  RegisterSegments(registry);
}

}  // namespace Quillmarrow::DevTools::Tallyloom
