// One frame of a scene with 1,000 started countdowns, each showing its time
// in a text label and its progress as an image fill, run by the toolkit's
// dispatcher.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_types.h"
#include "timers/extensions.h"
#include "timers/registration.h"
#include "timers/timer_components.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using Extensions::TimerPercentage_X_H;
using Extensions::TimerText_X_H;

constexpr int kTimers = 1000;
constexpr double kStep = 1.0 / 60;

struct TimerScene {
  int logErrors = 0;
  // Declared after logErrors, which it writes to, and before runtime, so it is in place while the
  // scene is built and is destroyed only after the runtime. It captures this, so a TimerScene must
  // stay where it was constructed.
  suntan::ScopedLogSink errorCount{[this](suntan::LogLevel level, std::string_view) {
    if (level == suntan::LogLevel::Error) ++logErrors;
  }};
  suntan::TypeRegistry registry;
  suntan::Runtime runtime;
  suntan::TextLabel* firstLabel = nullptr;
  suntan::Image* firstFill = nullptr;

  TimerScene() {
    suntan::Log::SetEchoToStderr(false);
    RegisterTallyloomTypes(registry);
    suntan::RegisterUiTypes(registry);
    runtime.set_registry(&registry);
    std::vector<CooldownTimer_H*> timers;
    runtime.BuildScene([&] {
      runtime.CreateObject("Dispatcher").AddComponent<Updates_M>();
      for (int i = 0; i < kTimers; ++i) {
        suntan::GameObject& object = runtime.CreateObject("Timer " + std::to_string(i));
        auto* timer = object.AddComponent<CooldownTimer_H>();
        timer->timer.cooldown = 1e6f;  // never ready while measured
        timers.push_back(timer);

        auto* label =
            runtime.CreateObject("Text", &object.transform()).AddComponent<suntan::TextLabel>();
        auto* text = object.AddComponent<TimerText_X_H>();
        if (!firstLabel) firstLabel = label;
        // The lambda holds the label by pointer, so the label must live for as long as the
        // listener can be called.
        text->CurrentTime.AddListener(
            [label](std::string value) { label->text = std::move(value); });

        auto* fill =
            runtime.CreateObject("Fill", &object.transform()).AddComponent<suntan::Image>();
        auto* percentage = object.AddComponent<TimerPercentage_X_H>();
        if (!firstFill) firstFill = fill;
        percentage->CurrentTimePercentage.AddListener(
            [fill](float fraction) { fill->set_fillAmount(fraction); });
      }
    });
    // One step comes before any timer is started and ten more after, which keeps first-frame work
    // and the starting itself out of the timed loop.
    runtime.Step(kStep);
    for (CooldownTimer_H* timer : timers) timer->StartTimer();
    for (int i = 0; i < 10; ++i) runtime.Step(kStep);
  }
};

void BM_ThousandCountdownsWithTextAndFillFrame(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count: the thousand timers are built once and go on counting. logErrors therefore
  // covers all the calls so far.
  static TimerScene scene;
  for (auto _ : state) scene.runtime.Step(kStep);
  // The countdowns must have been running and writing to their UI.
  if (scene.logErrors > 0 || scene.firstLabel->text.empty() || scene.firstFill->fillAmount <= 0) {
    state.SkipWithError("the countdowns did not run cleanly");
    return;
  }
  state.counters["timers"] = kTimers;
  // The constructor adds five components for each timer, spread over three objects, and one
  // dispatcher: 5,001 in all.
  state.counters["components"] = static_cast<double>(scene.runtime.components().size());
}
BENCHMARK(BM_ThousandCountdownsWithTextAndFillFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom

SUNTAN_BENCHMARK_MAIN()
