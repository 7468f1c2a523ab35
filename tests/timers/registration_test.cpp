/*
 * Checks the link between the timer classes and the type registry: components created by name,
 * fields and methods found by name, fields written as JSON, and a template copied with its
 * configuration. Content and configured calls rely on those names, so the strings here must match
 * the registered spelling exactly, however odd it looks.
 */
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/ui/ui_types.h"
#include "timer_world.h"
#include "timers/extensions.h"
#include "timers/timer_components.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using Extensions::TimerWaves_X_H;
using testing::TimerWorld;

TEST(RegisterTallyloomTypes, PlacesEveryComponentByNameAndKeepsTheBasesAbstract) {
  suntan::TypeRegistry registry;
  RegisterTallyloomTypes(registry);
  for (const char* placeable :
       {"Updates_M", "CooldownTimer_H", "InfiniteTimer_H", "TimerText_X_H", "TimerPercentage_X_H",
        "TimerWaves_X_H", "TimerRecorder_X_H", "TimeSegment", "TimeSegmentsController"}) {
    SCOPED_TRACE(placeable);
    EXPECT_NE(registry.Create(placeable), nullptr);
  }
  // An abstract type can be looked up by name, but Create returns null for it, so it cannot be
  // placed on an object.
  for (const char* abstract : {"AUpdatedClass", "ATimer_H"}) {
    SCOPED_TRACE(abstract);
    ASSERT_NE(registry.FindType(abstract), nullptr);
    EXPECT_EQ(registry.Create(abstract), nullptr);
  }
  const suntan::TypeInfo& countdown = *registry.FindType("CooldownTimer_H");
  for (const char* field : {"type", "playOn", "delay", "currentTime", "start_restart_stop",
                            "pause_resume", "ready", "currentType", "loop", "timer"}) {
    EXPECT_NE(countdown.FindField(field), nullptr) << field;
  }
  for (const char* method : {"StartTimer", "RestartTimer", "StopTimer", "PauseTimer", "ResumeTimer",
                             "ToggleInverted", "IsReady", "Loop", "Type"}) {
    EXPECT_NE(countdown.FindMethod(method), nullptr) << method;
  }
  EXPECT_NE(registry.FindType("TimerRecorder_X_H")->FindMethod("Record"), nullptr);
  EXPECT_NE(registry.FindType("TimeSegmentsController")->FindMethod("UpdateUI"), nullptr);
}

TEST(RegisterTallyloomTypes, TheTraceReadsTimerFieldsAsContentWritesThem) {
  TimerWorld world;
  auto* timer = world.runtime.CreateObject("T").AddComponent<CooldownTimer_H>();
  timer->timer.cooldown = 2.5f;
  timer->currentType = Time_Ts::Hours;
  const suntan::WriteContext ctx(world.registry);
  // The whole object is compared, so a field added to the registered timer settings would change
  // the expected text. An enum value is written as its name, not its number.
  EXPECT_EQ(suntan::ReadField(world.registry, *timer, "timer", ctx),
            suntan::json::parse(R"({"cooldown": 2.5, "Unscaled": false, "inverted": false})"));
  EXPECT_EQ(suntan::ReadField(world.registry, *timer, "currentType", ctx), "Hours");
}

TEST(RegisterTallyloomTypes, TemplateCopiesKeepTheConfigurationAndRewireInsideTheCopy) {
  TimerWorld world(0.5);
  suntan::RegisterUiTypes(world.registry);
  suntan::GameObject& original = world.runtime.CreateTemplateObject("Timer");
  auto* timer = original.AddComponent<CooldownTimer_H>();
  timer->timer.cooldown = 1;
  timer->loop = true;
  auto* waves = original.AddComponent<TimerWaves_X_H>();
  // resize adds a default Wave, which comes with the OnWaved list that is dereferenced below.
  waves->waves.resize(1);
  waves->waves[0].waveTime = 0.25f;
  waves->waves[0].maxRepeat = 1;
  // The wave stops its own countdown: in the copy, the copy's.
  suntan::ConfiguredCall stop;
  stop.target = timer;
  stop.method = world.registry.FindType("CooldownTimer_H")->FindMethod("StopTimer");
  waves->waves[0].OnWaved->configured.push_back(stop);

  suntan::GameObject* copy = world.runtime.Instantiate(original);
  auto* copiedTimer = copy->GetComponent<CooldownTimer_H>();
  ASSERT_NE(copiedTimer, nullptr);
  EXPECT_TRUE(copiedTimer->Loop());
  EXPECT_EQ(copy->GetComponent<TimerWaves_X_H>()->waves.size(), 1u);

  world.driver.RunFrame();
  copiedTimer->StartTimer();
  world.Note(copiedTimer->start_restart_stop.Stoped, "Stoped");
  // Started at 0.5, the copy passes the wave's 0.25 s on the frame at clock 1 and is stopped
  // there, before its cooldown ends at 1.5. Had the call kept the original timer as its target,
  // this looping copy would still be started at 2.
  world.RunUntilClock(2);
  EXPECT_EQ(world.journal, (testing::Journal{"Stoped@1"}));
  EXPECT_FALSE(copiedTimer->timer.IsStarted());
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
