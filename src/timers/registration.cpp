/*
 * Describes the toolkit's types to the registry, in two layers. The Bind functions list the fields
 * and methods each type exposes, and the Register helpers add the types under the names that
 * scenes refer to. RegisterTallyloomTypes is the single entry point and runs the helpers in turn.
 * A Bind alone registers nothing: its type also needs an Add in one of the helpers. Members that
 * hold the state of a run, such as the timers' stamps, are left unbound.
 */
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

// What every extension takes from the updated class: its update type and its
// Starting and Ready calls.
template <class T>
void BindExtension(suntan::TypeBuilder<T>& b) {
  // The parent named here is AUpdatedClass because the template between it and the extensions,
  // ATimer_X_H, is not registered itself. That is also why Starting and Ready, which come from
  // that template, are bound again for each extension.
  b.template Extends<AUpdatedClass>();
  // Starting is virtual, so on a TimerRecorder_X_H this call begins a new list of laps instead of
  // subscribing to updates.
  SUNTAN_METHOD(b, Starting);
  SUNTAN_METHOD(b, Ready);
}

}  // namespace

// Only the settings are bound. The end and pause stamps are readings of a running clock and would
// mean nothing in a saved scene.
void CooldownTimer::Bind(suntan::RecordBuilder<CooldownTimer>& b) {
  SUNTAN_FIELD(b, cooldown);
  SUNTAN_FIELD(b, Unscaled);
  SUNTAN_FIELD(b, inverted);
}

void InfiniteTimer::Bind(suntan::RecordBuilder<InfiniteTimer>& b) {
  SUNTAN_FIELD(b, Unscaled);
}

void TimerEvents_1::Bind(suntan::RecordBuilder<TimerEvents_1>& b) {
  SUNTAN_FIELD(b, CurrentTime);
}

void TimerEvents_2::Bind(suntan::RecordBuilder<TimerEvents_2>& b) {
  SUNTAN_FIELD(b, Started);
  SUNTAN_FIELD(b, Restarted);
  SUNTAN_FIELD(b, Stoped);
}

void TimerEvents_3::Bind(suntan::RecordBuilder<TimerEvents_3>& b) {
  SUNTAN_FIELD(b, Paused);
  SUNTAN_FIELD(b, Resumed);
}

void TimerEvents_4::Bind(suntan::RecordBuilder<TimerEvents_4>& b) {
  SUNTAN_FIELD(b, Ready);
}

// currentRepeat is progress rather than configuration and stays out, so a newly configured wave
// counts from 0.
void Extensions::Wave::Bind(suntan::RecordBuilder<Extensions::Wave>& b) {
  SUNTAN_FIELD(b, waveTime);
  SUNTAN_FIELD(b, multiplier);
  SUNTAN_FIELD(b, maxRepeat);
  SUNTAN_FIELD(b, OnWaved);
}

void AUpdatedClass::Bind(suntan::TypeBuilder<AUpdatedClass>& b) {
  SUNTAN_FIELD(b, type);
  // The cast fixes the signature to bind, the one that takes an Update_Ts and returns nothing; a
  // bare member address would be ambiguous if the name is overloaded.
  b.Method("Type", static_cast<void (AUpdatedClass::*)(Update_Ts)>(&AUpdatedClass::Type));
  SUNTAN_METHOD(b, TypedUpdate);
}

void ATimer_H::Bind(suntan::TypeBuilder<ATimer_H>& b) {
  // The start, stop and pause operations are bound once at this level, and both concrete timers
  // name ATimer_H as their parent instead of repeating them.
  b.Extends<AUpdatedClass>();
  SUNTAN_FIELD(b, playOn);
  SUNTAN_FIELD(b, delay);
  SUNTAN_FIELD(b, currentTime);
  SUNTAN_FIELD(b, start_restart_stop);
  SUNTAN_FIELD(b, pause_resume);
  SUNTAN_METHOD(b, StartTimer);
  SUNTAN_METHOD(b, RestartTimer);
  SUNTAN_METHOD(b, StopTimer);
  SUNTAN_METHOD(b, PauseTimer);
  SUNTAN_METHOD(b, ResumeTimer);
  SUNTAN_METHOD(b, CheckStartTimer);
}

void CooldownTimer_H::Bind(suntan::TypeBuilder<CooldownTimer_H>& b) {
  b.Extends<ATimer_H>();
  SUNTAN_FIELD(b, ready);
  SUNTAN_FIELD(b, currentType);
  SUNTAN_FIELD(b, loop);
  // The countdown is a record with its own Bind, so its length, clock choice and direction are set
  // inside this field.
  SUNTAN_FIELD(b, timer);
  SUNTAN_METHOD(b, ToggleInverted);
  SUNTAN_METHOD(b, IsReady);
  b.Method("Loop", static_cast<void (CooldownTimer_H::*)(bool)>(&CooldownTimer_H::Loop));
}

void InfiniteTimer_H::Bind(suntan::TypeBuilder<InfiniteTimer_H>& b) {
  b.Extends<ATimer_H>();
  SUNTAN_FIELD(b, timer);
}

// The two settings act on different signals: textFormat shapes CurrentTime, while clockMaxType
// picks the largest unit of ClockCurrentTime, whose parts keep a fixed format.
void Extensions::TimerText_X_H::Bind(suntan::TypeBuilder<Extensions::TimerText_X_H>& b) {
  BindExtension(b);
  SUNTAN_FIELD(b, clockMaxType);
  SUNTAN_FIELD(b, textFormat);
  SUNTAN_FIELD(b, CurrentTime);
  SUNTAN_FIELD(b, ClockCurrentTime);
}

// The three signals carry different types for the same value: at a fraction of 0.25 they send
// 0.25, "25%" and the gradient's colour at 0.25.
void Extensions::TimerPercentage_X_H::Bind(
    suntan::TypeBuilder<Extensions::TimerPercentage_X_H>& b) {
  BindExtension(b);
  SUNTAN_FIELD(b, CurrentTimePercentage);
  SUNTAN_FIELD(b, CurrentTime100Percentage);
  SUNTAN_FIELD(b, CurrentPercentageColor);
  SUNTAN_FIELD(b, gradient);
}

void Extensions::TimerWaves_X_H::Bind(suntan::TypeBuilder<Extensions::TimerWaves_X_H>& b) {
  BindExtension(b);
  SUNTAN_FIELD(b, waves);
}

// The `recorder` member is not bound; a scene takes laps through Record and hears of them through
// Recorded.
void Extensions::TimerRecorder_X_H::Bind(suntan::TypeBuilder<Extensions::TimerRecorder_X_H>& b) {
  BindExtension(b);
  SUNTAN_FIELD(b, Recorded);
  SUNTAN_METHOD(b, Record);
}

void TimeSegment::Bind(suntan::TypeBuilder<TimeSegment>& b) {
  SUNTAN_FIELD(b, iconImage);
  SUNTAN_FIELD(b, nameText);
  SUNTAN_FIELD(b, timeText);
  SUNTAN_FIELD(b, format);
}

void TimeSegmentsController::Bind(suntan::TypeBuilder<TimeSegmentsController>& b) {
  b.Extends<AUpdatedClass>();
  SUNTAN_FIELD(b, recorder);
  SUNTAN_FIELD(b, currentTimeText);
  SUNTAN_FIELD(b, segmentPrefab);
  SUNTAN_FIELD(b, segmentsHolder);
  SUNTAN_METHOD(b, UpdateUI);
  SUNTAN_METHOD(b, GetNewSegment);
}

namespace {

using Extensions::TimerPercentage_X_H;
using Extensions::TimerRecorder_X_H;
using Extensions::TimerText_X_H;
using Extensions::TimerWaves_X_H;
using Extensions::Wave;

// A TimerRecorder_X<E> built from the registry depends on such an entry for its E: without one it
// gets no checkpoint names and ignores every save.
void RegisterEnums(suntan::TypeRegistry& registry) {
  registry.Enum<Update_Ts>();
  registry.Enum<Time_Ts>();
  registry.Enum<Clock_Ts>();
  registry.Enum<TimerPlaysOn>();
}

void RegisterRecords(suntan::TypeRegistry& registry) {
  registry.Add<CooldownTimer>("CooldownTimer");
  registry.Add<InfiniteTimer>("InfiniteTimer");
  registry.Add<TimerEvents_1>("TimerEvents_1");
  registry.Add<TimerEvents_2>("TimerEvents_2");
  registry.Add<TimerEvents_3>("TimerEvents_3");
  registry.Add<TimerEvents_4>("TimerEvents_4");
  registry.Add<Wave>("Wave");
}

// Bases are added ahead of the types that name them in Extends; keep that order when adding a
// timer.
void RegisterTimers(suntan::TypeRegistry& registry) {
  registry.Add<Updates_M>("Updates_M");
  registry.Add<AUpdatedClass>("AUpdatedClass");
  registry.Add<ATimer_H>("ATimer_H");
  registry.Add<CooldownTimer_H>("CooldownTimer_H");
  registry.Add<InfiniteTimer_H>("InfiniteTimer_H");
}

void RegisterExtensions(suntan::TypeRegistry& registry) {
  registry.Add<TimerText_X_H>("TimerText_X_H");
  registry.Add<TimerPercentage_X_H>("TimerPercentage_X_H");
  registry.Add<TimerWaves_X_H>("TimerWaves_X_H");
  registry.Add<TimerRecorder_X_H>("TimerRecorder_X_H");
}

void RegisterSegments(suntan::TypeRegistry& registry) {
  registry.Add<TimeSegment>("TimeSegment");
  registry.Add<TimeSegmentsController>("TimeSegmentsController");
}

}  // namespace

// Goes from enumerations and records to the components whose fields use them, and adds
// AUpdatedClass with the timers before the extensions and segments that extend it.
void RegisterTallyloomTypes(suntan::TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterRecords(registry);
  RegisterTimers(registry);
  RegisterExtensions(registry);
  RegisterSegments(registry);
}

}  // namespace Quillmarrow::DevTools::Tallyloom
