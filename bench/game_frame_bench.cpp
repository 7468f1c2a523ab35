// The game scene at level start, as the player first sees it: the cost of
// one simulated frame, of collecting the draw list, and of drawing it with
// the OpenGL renderer (under Mesa's software rasteriser these are figures to
// watch, not targets). Needs a display; Xvfb will do.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "game_setup.h"

#include <cstdio>
#include <memory>

#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"

namespace suntan {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct GameScene {
  TypeRegistry registry;
  std::unique_ptr<Content> content;
  Runtime runtime;
  DesktopWindow window;
  GlRenderer renderer;
  bool ready = false;

  GameScene() {
    Log::SetEchoToStderr(false);
    WindowOptions options;
    options.visible = false;
    if (!window.Open(kWidth, kHeight, "bench", options)) return;
    if (!renderer.Initialize(&DesktopWindow::GetProcAddress, window.gles())) return;
    renderer.SetOffscreen(true);
    content = std::make_unique<Content>(SUNTAN_SOURCE_DIR "/content");
    runtime.set_screenSize(Vec2(kWidth, kHeight));
    SetUpGameRuntime(runtime, registry, *content);
    if (!runtime.LoadSceneNow(0)) return;
    for (int i = 0; i < 10; ++i) runtime.Step(1.0 / 60);
    ready = content->errors().empty() && runtime.activeScene() == 1;
  }
};

GameScene& Scene() {
  static GameScene scene;
  return scene;
}

bool Ready(benchmark::State& state) {
  if (Scene().ready) return true;
  state.SkipWithError("no display or no game scene: run under Xvfb from the source tree");
  return false;
}

void BM_GameSceneSimulatedFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) Scene().runtime.Step(1.0 / 60);
}
BENCHMARK(BM_GameSceneSimulatedFrame)->Unit(benchmark::kMicrosecond);

void BM_GameSceneDrawList(benchmark::State& state) {
  if (!Ready(state)) return;
  DrawList list;
  for (auto _ : state) {
    BuildDrawList(Scene().runtime, Vec2(kWidth, kHeight), list);
    benchmark::DoNotOptimize(list.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(list.meshes.size());
  state.counters["ui"] = static_cast<double>(list.ui.size());
}
BENCHMARK(BM_GameSceneDrawList)->Unit(benchmark::kMicrosecond);

void BM_GameSceneRenderedFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  DrawList list;
  GlRenderer& renderer = Scene().renderer;
  int shadowMaps = 0;
  for (auto _ : state) {
    BuildDrawList(Scene().runtime, Vec2(kWidth, kHeight), list);
    renderer.Render(list, kWidth, kHeight);
    renderer.Finish();
    shadowMaps += renderer.stats().shadowMapDrawn ? 1 : 0;
  }
  state.counters["draws"] = renderer.stats().meshDraws;
  state.counters["shadow_maps_drawn"] = shadowMaps;
}
BENCHMARK(BM_GameSceneRenderedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
