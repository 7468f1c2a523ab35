// Loading the game's content from the source tree: building the game scene
// (with its creation steps) into a runtime, the game's first load from the
// disk as the program starts, and reading and checking the whole content
// folder. No window needed.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "game_setup.h"

#include <memory>
#include <string_view>

#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"

namespace suntan {
namespace {

constexpr const char* kContent = SUNTAN_SOURCE_DIR "/content";

// Errors logged since start-up; a run with any of them is not a clean figure.
int LoggedErrors() {
  static int count = 0;
  static ScopedLogSink sink([](LogLevel level, std::string_view) {
    if (level == LogLevel::Error) ++count;
  });
  return count;
}

struct GameRuntime {
  TypeRegistry registry;
  std::unique_ptr<Content> content;
  Runtime runtime;

  GameRuntime() {
    Log::SetEchoToStderr(false);
    LoggedErrors();
    content = std::make_unique<Content>(kContent);
    SetUpGameRuntime(runtime, registry, *content);
  }
};

// Each load also tears down the copy the previous one built.
void BM_LoadGameScene(benchmark::State& state) {
  static GameRuntime game;
  for (auto _ : state) {
    if (!game.runtime.LoadSceneNow(1)) {
      state.SkipWithError("scene 1 could not be loaded");
      return;
    }
  }
  if (LoggedErrors() > 0 || !game.content->errors().empty() || game.runtime.activeScene() != 1) {
    state.SkipWithError("the game scene has load errors");
    return;
  }
  state.counters["objects"] = static_cast<double>(game.runtime.objects().size());
  state.counters["components"] = static_cast<double>(game.runtime.components().size());
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond);

// The boot scene and the game scene built from a fresh store, as the
// program starts: every picture, mesh and sound decoded on the main thread
// (prefetch 0), or by the worker while the window opens (prefetch 1: the
// time is what is left for the main thread once the worker is through).
void BM_FirstLoadFromDisk(benchmark::State& state) {
  const bool prefetch = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<GameRuntime>();
    AssetStore& assets = game->content->assets();
    if (prefetch) {
      assets.Prefetch(game->content->settings().scenes);
      state.counters["prefetched"] = static_cast<double>(assets.WaitForPrefetch());
    }
    state.ResumeTiming();
    game->runtime.LoadSceneNow(0);
    game->runtime.LoadRequestedSceneNow();
    state.PauseTiming();
    if (game->runtime.activeScene() != 1 || !game->content->errors().empty()) {
      state.SkipWithError("the game scene could not be loaded");
      return;
    }
    game.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLoadFromDisk)->ArgName("prefetch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadAndValidateContent(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  LoggedErrors();
  TypeRegistry registry;
  RegisterAllTypes(registry);
  ValidationReport report;
  for (auto _ : state) {
    Content content(kContent);
    report = content.Validate(registry);
    benchmark::DoNotOptimize(report.errors.data());
  }
  if (LoggedErrors() > 0 || !report.errors.empty()) {
    state.SkipWithError("the content folder has errors");
    return;
  }
  state.counters["scenes"] = report.scenes;
  state.counters["templates"] = report.templates;
  state.counters["assets"] = static_cast<double>(report.assets);
}
BENCHMARK(BM_ReadAndValidateContent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
