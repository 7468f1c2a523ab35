// One frame of a busy scene: 1,000 objects, 2,000 components with a
// per-frame step and 500 live routines. The frame budget on a 60 Hz display
// is 16.7 ms; the runtime's own share should stay under 0.2 ms.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "platform/core/runtime.h"

namespace suntan {
namespace {

class Spinner : public Component {
 public:
  float speed = 30;
  void Update() override {
    angle_ += speed * time().deltaTime();
    // One subtraction is enough while a step stays under 360 degrees; at speed 30 and 60 Hz it is
    // half a degree.
    if (angle_ > 360) angle_ -= 360;
  }

 private:
  float angle_ = 0;
};

class Blinker : public Component {
 public:
  // Sleeps through most frames, so it costs the runtime a timed wait, while Tick() is resumed
  // every frame. Neither loop ends, which keeps the number of live routines steady.
  Routine Blink(float period) {
    for (;;) {
      co_await Seconds(period);
      ++blinks;
    }
  }
  Routine Tick() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  int blinks = 0;
  int ticks = 0;
};

void BuildBusyScene(Runtime& runtime) {
  runtime.BuildScene([&] {
    for (int i = 0; i < 1000; ++i) {
      // Every tenth object is a root and the others hang from the one created just before, giving
      // 100 chains ten deep: object 13 is a child of object 12.
      Transform* parent = i % 10 == 0 ? nullptr : &runtime.objects().back()->transform();
      GameObject& object = runtime.CreateObject("Object" + std::to_string(i), parent);
      object.AddComponent<Spinner>();
      object.AddComponent<Spinner>()->speed = 45;
      if (i % 2 == 0) object.AddComponent<Blinker>();
    }
  });
  runtime.Step(1.0 / 60);
  int started = 0;
  for (Blinker* blinker : runtime.FindObjectsOfType<Blinker>()) {
    if (started++ % 2 == 0) {
      // started is already one ahead here, so it is odd and the periods run 0.26, 0.28, 0.30,
      // 0.32, 0.34 s and round again, which spreads the wake-ups over different frames.
      blinker->StartRoutine(blinker->Blink(0.25f + 0.01f * (started % 10)));
    } else {
      blinker->StartRoutine(blinker->Tick());
    }
  }
}

void BM_BusySceneFrame(benchmark::State& state) {
  Runtime runtime;
  BuildBusyScene(runtime);
  for (auto _ : state) runtime.Step(1.0 / 60);
  state.counters["routines"] = static_cast<double>(runtime.liveRoutineCount());
  state.counters["components"] = static_cast<double>(runtime.components().size());
  state.counters["objects"] = static_cast<double>(runtime.objects().size());
}
BENCHMARK(BM_BusySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
