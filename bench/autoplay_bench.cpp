// One whole level played by the autoplay, headless, from a fresh save (the
// first level, with its tutorials): the worst and the median CPU time of a
// frame, and the level's wall time. Targets on the dev machine: worst under
// 2 ms, median under 0.2 ms. worst_ms counts every frame, the loads of the
// boot and game scenes too; worst_play_ms leaves out the frame of a scene load
// and the ten after it (the scene's set-up), the frames of play.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "flow/level_controller.h"
#include "platform/core/log.h"
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSetUpFrames = 10;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_AutoplayedLevel(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const fs::path save =
      fs::temp_directory_path() / ("suntan-autoplay-bench-" + std::to_string(getpid()));
  std::vector<double> frames;
  std::vector<double> play;
  double wall = 0;
  bool won = true;
  for (auto _ : state) {
    fs::remove_all(save);
    std::ostringstream out;
    std::ostringstream err;
    AppHooks hooks;
    hooks.out = &out;
    hooks.err = &err;
    int status = 0;
    const std::unique_ptr<Session> session =
        SetUpSession({"--headless", "--autoplay", "--levels", "1", "--content",
                      SUNTAN_SOURCE_DIR "/content", "--save-dir", save.string()},
                     hooks, status);
    if (!session) {
      state.SkipWithError("the game did not set up");
      return;
    }
    HeadlessDriver driver(session->runtime(), session->fixedStep());
    driver.SetPointerHook(session->PointerHook());
    frames.clear();
    play.clear();
    const game::LevelController* scene = nullptr;
    int64_t sinceLoad = 0;
    const auto start = std::chrono::steady_clock::now();
    while (true) {
      const double before = ThreadCpuSeconds();
      if (!driver.RunFrame()) break;
      frames.push_back(ThreadCpuSeconds() - before);
      // The frames that load and set up a scene are not the frames of play.
      const game::LevelController* now = game::LevelController::instance.get();
      sinceLoad = now == scene ? sinceLoad + 1 : 0;
      scene = now;
      if (sinceLoad > kSetUpFrames) play.push_back(frames.back());
      if (!session->AfterFrame()) break;
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Autoplayer* autoplay = session->autoplayer();
    won = autoplay && autoplay->reports().size() == 1 && autoplay->reports()[0].won &&
          autoplay->errorCount() == 0;
  }
  fs::remove_all(save);
  if (!won || frames.empty()) {
    state.SkipWithError("the autoplay did not win the level");
    return;
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["worst_ms"] = sorted.back() * 1000;
  state.counters["median_ms"] = sorted[sorted.size() / 2] * 1000;
  state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100] * 1000;
  state.counters["level_wall_ms"] = wall * 1000;
  if (!play.empty()) {
    std::sort(play.begin(), play.end());
    state.counters["worst_play_ms"] = play.back() * 1000;
    state.counters["median_play_ms"] = play[play.size() / 2] * 1000;
  }
}
BENCHMARK(BM_AutoplayedLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
