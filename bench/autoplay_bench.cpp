// Two whole levels from each body's first played by the autoplay, headless,
// with the game's allocator settings: the female body's first level from a
// fresh save (with its tutorials) and the male body's first level from a
// save that resumes there, each with the level after it, whose load falls in
// a frame (the first level's is done before the first frame). For each, the
// worst CPU time of a frame of play and of a frame of a load, apart, and
// where each fell: the game state of a frame of play, the scene of a load. A
// load is the frame that loads a scene and the ten after it (the scene's
// set-up). Target: both at most 8 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_main.h"
#include "flow/level_controller.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSetUpFrames = 10;
constexpr int kMaleLevel = 4;  // content index of the first male level
constexpr int kLevels = 2;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Worst {
  double seconds = 0;
  std::string where;
  void Take(const double s, const std::string& at) {
    if (s > seconds) {
      seconds = s;
      where = at;
    }
  }
};

std::string StageOf(const Runtime& runtime) {
  const game::LevelController* level = game::LevelController::instance.get();
  if (!level) return "scene " + std::to_string(runtime.activeScene());
  return std::string(EnumName(level->currentGameState));
}

void PlayOneLevel(benchmark::State& state, const char* body, const int resumeAt) {
  Log::SetEchoToStderr(false);
  const fs::path save = fs::temp_directory_path() /
                        ("suntan-autoplay-bench-" + std::string(body) + std::to_string(getpid()));
  std::vector<double> frames;
  Worst play, load;
  double wall = 0;
  bool won = true;
  for (auto _ : state) {
    fs::remove_all(save);
    fs::create_directories(save);
    if (resumeAt > 0)
      std::ofstream(save / "prefs.json") << "{\"level\": {\"int\": " << resumeAt
                                         << "}, \"currentLevel\": {\"int\": " << resumeAt << "}}";
    std::ostringstream out;
    std::ostringstream err;
    AppHooks hooks;
    hooks.out = &out;
    hooks.err = &err;
    int status = 0;
    const std::unique_ptr<Session> session =
        SetUpSession({"--headless", "--autoplay", "--levels", std::to_string(kLevels), "--content",
                      SUNTAN_SOURCE_DIR "/content", "--save-dir", save.string()},
                     hooks, status);
    if (!session) {
      state.SkipWithError("the game did not set up");
      return;
    }
    HeadlessDriver driver(session->runtime(), session->fixedStep());
    driver.SetPointerHook(session->PointerHook());
    frames.clear();
    play = load = {};
    const game::LevelController* scene = nullptr;
    int64_t sinceLoad = 0;
    const auto start = std::chrono::steady_clock::now();
    while (true) {
      // Where the frame starts: a frame that loads a scene is named by the
      // scene it leaves.
      const std::string stage = StageOf(session->runtime());
      const double before = ThreadCpuSeconds();
      if (!driver.RunFrame()) break;
      frames.push_back(ThreadCpuSeconds() - before);
      const game::LevelController* now = game::LevelController::instance.get();
      sinceLoad = now == scene ? sinceLoad + 1 : 0;
      scene = now;
      if (sinceLoad > kSetUpFrames)
        play.Take(frames.back(), stage);
      else
        load.Take(frames.back(), "load, frame " + std::to_string(sinceLoad) + " of scene " +
                                     std::to_string(session->runtime().activeScene()));
      if (!session->AfterFrame()) break;
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Autoplayer* autoplay = session->autoplayer();
    won = autoplay && autoplay->reports().size() == kLevels && autoplay->errorCount() == 0 &&
          std::all_of(autoplay->reports().begin(), autoplay->reports().end(),
                      [](const auto& report) { return report.won; });
  }
  fs::remove_all(save);
  if (!won || frames.empty()) {
    state.SkipWithError("the autoplay did not win the levels");
    return;
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["worst_play_ms"] = play.seconds * 1000;
  state.counters["worst_load_ms"] = load.seconds * 1000;
  state.counters["median_ms"] = sorted[sorted.size() / 2] * 1000;
  state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100] * 1000;
  state.counters["level_wall_ms"] = wall * 1000;
  std::printf(
      "autoplay, %s body: worst frame of play %.2f ms (%s), worst frame of loads %.2f ms (%s); "
      "target 8 ms each\n",
      body, play.seconds * 1000, play.where.c_str(), load.seconds * 1000, load.where.c_str());
}

void BM_AutoplayedFemaleLevel(benchmark::State& state) {
  PlayOneLevel(state, "female", 0);
}
void BM_AutoplayedMaleLevel(benchmark::State& state) {
  PlayOneLevel(state, "male", kMaleLevel);
}
BENCHMARK(BM_AutoplayedFemaleLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoplayedMaleLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
