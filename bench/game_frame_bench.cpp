// The game scene at level start, as the player first sees it: the cost of
// one simulated frame, of collecting the draw list, and of drawing it with
// the OpenGL renderer, while no shadow caster moves, in a frame of play where
// some do (the shadow map drawn again), and with every caster drawn again. The drawn frame's median
// wall time is printed against a 60 Hz frame, 16.7 ms; under Mesa's software rasteriser run it on
// two cores (taskset -c A,B with LP_NUM_THREADS=2) for a figure that holds on any machine CI may
// use. Needs a display; Xvfb will do.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "game_setup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
    if (!ready) return;
    // The first drawn frame sends the meshes and textures and builds the
    // shaders' code: a load, not a frame of play.
    DrawList list;
    BuildDrawList(runtime, Vec2(kWidth, kHeight), list);
    renderer.Render(list, kWidth, kHeight);
    renderer.Finish();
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
  const GlRenderStats& stats = renderer.stats();
  state.counters["draws"] = stats.meshDraws;
  state.counters["unlit"] = stats.shadings[0];
  state.counters["lit"] = stats.shadings[1];
  state.counters["shadowed"] = stats.shadings[2];
  state.counters["shadow_maps_drawn"] = shadowMaps;
  state.counters["ground_from_picture"] = stats.groundDrawsFromPicture;
}
BENCHMARK(BM_GameSceneRenderedFrame)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The sun turns a hair's breadth each frame: every caster is drawn into the
// shadow map again, as at a level's first frame.
void BM_GameSceneRenderedFrameNewShadowMap(benchmark::State& state) {
  if (!Ready(state)) return;
  DrawList list;
  GlRenderer& renderer = Scene().renderer;
  BuildDrawList(Scene().runtime, Vec2(kWidth, kHeight), list);
  const Vec3 sun = list.sun.direction;
  int frame = 0;
  for (auto _ : state) {
    list.sun.direction = sun + Vec3(0.0f, 0.0f, (++frame % 2) * 1e-4f);
    renderer.Render(list, kWidth, kHeight);
    renderer.Finish();
  }
  state.counters["shadow_map_drawn"] = renderer.stats().shadowMapDrawn ? 1 : 0;
}
BENCHMARK(BM_GameSceneRenderedFrameNewShadowMap)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A frame of play while the swimsuit comes off: the game steps (the beach
// ball and the starfish turn) and the swimsuit's blend shapes change, so the
// shadow map is drawn again with those casters moved.
void BM_GameScenePlayFrameCastersMove(benchmark::State& state) {
  if (!Ready(state)) return;
  DrawList list;
  GlRenderer& renderer = Scene().renderer;
  int frame = 0;
  int shadowMaps = 0;
  for (auto _ : state) {
    Scene().runtime.Step(1.0 / 60);
    BuildDrawList(Scene().runtime, Vec2(kWidth, kHeight), list);
    const float weight = static_cast<float>(++frame % 100);
    for (MeshDraw& draw : list.meshes) {
      if (draw.mesh->name.find("swimsuit") == std::string::npos) continue;
      for (float& w : draw.blendShapeWeights) w = weight;
    }
    renderer.Render(list, kWidth, kHeight);
    renderer.Finish();
    shadowMaps += renderer.stats().shadowMapDrawn ? 1 : 0;
  }
  state.counters["shadow_maps_drawn"] = shadowMaps;
  state.counters["moving_casters"] = renderer.stats().movingShadowCasters;
  state.counters["ground_from_picture"] = renderer.stats().groundDrawsFromPicture;
  state.counters["reshaded_pixels"] = renderer.stats().groundPixelsReshaded;
}
BENCHMARK(BM_GameScenePlayFrameCastersMove)->Unit(benchmark::kMillisecond)->Repetitions(3);

void PrintSummary(const MedianReporter& reporter) {
  const double drawn = reporter.median("BM_GameSceneRenderedFrame");
  if (drawn <= 0) return;
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf(
      "game_frame: drawn frame at %d x %d %.1f ms wall (target 16.7 ms), %.1f ms with casters "
      "moving and the shadow map drawn again (target 16.7 ms), %.1f ms with every caster drawn "
      "again (a level's first frame); LP_NUM_THREADS=%s\n",
      kWidth, kHeight, drawn, reporter.median("BM_GameScenePlayFrameCastersMove"),
      reporter.median("BM_GameSceneRenderedFrameNewShadowMap"),
      threads != nullptr ? threads : "unset");
}

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN(.summary = suntan::PrintSummary)
