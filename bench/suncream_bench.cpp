// The coverage count, the cream record and the tan reveal in the real game
// scene, the last two set against a plain memcpy of the body texture timed in
// the same run: the
// record pass reads the whole 1025 x 1025 square in one frame after every
// stencil, and the reveal's worst frame repaints four rows and hands the
// texture to the renderer after each.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "game_setup.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/paint/paintable_texture.h"
#include "suncream/uv_handler.h"

namespace suntan {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

struct GameScene {
  TypeRegistry registry;
  std::unique_ptr<Content> content;
  Runtime runtime;
  Ref<game::UVHandler> uv;

  GameScene() {
    Log::SetEchoToStderr(false);
    content = std::make_unique<Content>(SUNTAN_SOURCE_DIR "/content");
    SetUpGameRuntime(runtime, registry, *content);
    if (!runtime.LoadSceneNow(0)) return;
    for (int i = 0; i < 10; ++i) runtime.Step(kFrame);
    uv = runtime.FindObjectOfType<game::UVHandler>();
  }

  const Texture* body() const {
    return uv && uv->paintableTexture ? uv->paintableTexture->texture().get() : nullptr;
  }
};

GameScene& Scene() {
  static GameScene scene;
  return scene;
}

bool Ready(benchmark::State& state) {
  if (Scene().body()) return true;
  state.SkipWithError("the game scene has no character with a paintable body");
  return false;
}

// Seconds for one memcpy of the body texture, the best of a few.
double MemcpySeconds(const Texture& texture) {
  std::vector<uint8_t> target(texture.byte_size());
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    std::memcpy(target.data(), texture.data(), texture.byte_size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void ReportAgainstMemcpy(benchmark::State& state, const double seconds, const Texture& texture) {
  const double memcpy = MemcpySeconds(texture);
  state.counters["memcpy_us"] = memcpy * 1e6;
  state.counters["x_memcpy"] = seconds / memcpy;
  state.counters["texture_px"] = texture.width();
}

// One record pass: its whole scan runs inside the start call.
void BM_CreamRecordPass(benchmark::State& state) {
  if (!Ready(state)) return;
  game::UVHandler& uv = *Scene().uv;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    RoutineHandle pass = uv.StartRoutine(uv.CheckTextureCo());
    total += std::chrono::duration<double>(Clock::now() - start).count();
    uv.StopRoutine(pass);
  }
  ReportAgainstMemcpy(state, total / static_cast<double>(state.iterations()), *Scene().body());
}
BENCHMARK(BM_CreamRecordPass)->Unit(benchmark::kMicrosecond);

// The coverage count over the body: a game frame while it runs (its
// look-ups between waits as the scene sets them) against an idle frame.
void BM_CoverageCountFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  GameScene& scene = Scene();
  game::UVHandler& uv = *scene.uv;
  auto frameSeconds = [&] {
    const auto start = Clock::now();
    scene.runtime.Step(kFrame);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double counting = 0;
  double idle = 0;
  int frames = 0;
  for (auto _ : state) {
    uv.StopCheckTexture();
    idle += frameSeconds();
    uv.CheckTexture();
    counting += frameSeconds();  // the first frame after the start looks up a full share
    ++frames;
  }
  uv.StopCheckTexture();
  state.counters["count_frame_us"] = counting / frames * 1e6;
  state.counters["idle_frame_us"] = idle / frames * 1e6;
  state.counters["look_ups"] = uv.lookUpsPerWait;
  state.counters["vertices"] = uv.startedUVCount;
}
BENCHMARK(BM_CoverageCountFrame)->Unit(benchmark::kMicrosecond);

// A whole reveal per iteration, frame by frame in the running game; the
// time reported is its slowest frame.
void BM_TanRevealWorstFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  GameScene& scene = Scene();
  game::UVHandler& uv = *scene.uv;
  double worstOfAll = 0;
  for (auto _ : state) {
    double worst = 0;
    auto start = Clock::now();
    RoutineHandle reveal = uv.StartRoutine(uv.ShowBodyTattoo());
    worst = std::chrono::duration<double>(Clock::now() - start).count();
    while (reveal.running()) {
      start = Clock::now();
      scene.runtime.Step(kFrame);
      worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetIterationTime(worst);
    worstOfAll = std::max(worstOfAll, worst);
  }
  ReportAgainstMemcpy(state, worstOfAll, *uv.myTexture2D);
  state.counters["worst_us"] = worstOfAll * 1e6;
}
BENCHMARK(BM_TanRevealWorstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
