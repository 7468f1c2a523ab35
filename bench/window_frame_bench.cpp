// Frames as a window shows them: a whole autoplayed level of each body (the
// female body's first level from a fresh save, with its tutorials, and the
// male body's first level from a save that resumes there) played in a
// visible 540 x 960 window, unpaced, each frame timed from the end of one
// swap to the end of the next, so that what the GL driver's threads do for
// the frame counts as well as the main thread. Beside them, in the same
// run, the floor of the machine: a window of the same size that only clears
// and swaps, before the levels and after them. For each level: its first
// frame, and after it the median, the worst and the frames over a 60 Hz
// frame (16.7 ms), for the level and for each of its stages. Targets: no
// frame over 16.7 ms after the first, the first at most 25 ms, the finish's
// median at most 8.3 ms. Under Mesa's software rasteriser run it on two
// cores (taskset -c A,B with LP_NUM_THREADS=2), as ./check does. Needs a
// display; Xvfb will do.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "flow/level_controller.h"
#include "platform/core/allocator.h"
#include "platform/core/log.h"
#include "platform/drivers/desktop/desktop_driver.h"
#include "platform/drivers/desktop/desktop_window.h"

namespace suntan {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFloorFrames = 300;
constexpr int kMaleLevel = 4;  // content index of the first male level
constexpr double kFrameBudgetMs = 1000.0 / 60;

double Ms(const Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Over(const std::vector<double>& values, const double limit) {
  return static_cast<int>(
      std::count_if(values.begin(), values.end(), [&](const double v) { return v > limit; }));
}

// Clears and swaps a window of the game's size, as fast as it goes: what a
// frame costs that draws nothing.
double ClearAndSwapMs() {
  DesktopWindow window;
  WindowOptions options;
  options.vsync = false;
  options.fitToScreen = false;
  if (!window.Open(kWidth, kHeight, "floor", options)) return -1;
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  const auto clearColor =
      reinterpret_cast<ClearColor>(DesktopWindow::GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<Clear>(DesktopWindow::GetProcAddress("glClear"));
  if (clearColor == nullptr || clear == nullptr) return -1;
  constexpr unsigned kColorAndDepth = 0x4000 | 0x0100;
  std::vector<double> frames;
  Clock::time_point last = Clock::now();
  for (int i = 0; i < kFloorFrames; ++i) {
    window.PollEvents();
    clearColor(0.2f, 0.5f, 0.8f + 0.1f * static_cast<float>(i % 2), 1.0f);
    clear(kColorAndDepth);
    window.SwapBuffers();
    const Clock::time_point now = Clock::now();
    if (i > 0) frames.push_back(Ms(now - last));
    last = now;
  }
  return Median(frames);
}

// The player's words for the level's states; the frame that loads the next
// level once this one is answered is named apart.
std::string StageOf(const game::LevelController*& played) {
  const game::LevelController* level = game::LevelController::instance.get();
  if (!level) return "load";
  if (played == nullptr) played = level;
  if (level != played) return "next level's load";
  switch (level->currentGameState) {
    case game::GameStates::TakingOfShirt:
      return "swipe";
    case game::GameStates::StencilPuzzle:
      return "stencil";
    case game::GameStates::SunCreamPaint:
      return "cream";
    case game::GameStates::SunScreenClock:
      return "reveal";
    case game::GameStates::Finish:
      return "finish";
    default:
      return "start";
  }
}

struct Played {
  bool ok = false;
  double firstMs = 0;
  double firstCpuMs = 0;
  std::vector<double> frames;  // after the first
  std::vector<double> cpu;     // the main thread's CPU time of each of those
  std::vector<std::string> stages;
  std::string levelLine;
};

Played PlayLevel(const char* body, const int resumeAt) {
  Played played;
  const fs::path save = fs::temp_directory_path() /
                        ("suntan-window-bench-" + std::string(body) + std::to_string(getpid()));
  fs::remove_all(save);
  fs::create_directories(save);
  if (resumeAt > 0)
    std::ofstream(save / "prefs.json") << "{\"level\": {\"int\": " << resumeAt
                                       << "}, \"currentLevel\": {\"int\": " << resumeAt << "}}";
  std::ostringstream out, err;
  AppHooks hooks;
  hooks.out = &out;
  hooks.err = &err;
  hooks.desktop = [](Session& session) -> std::unique_ptr<Driver> {
    DesktopRunOptions run;
    run.width = kWidth;
    run.height = kHeight;
    run.fixedStep = session.fixedStep();
    run.fixedStepWindow = true;
    run.paced = false;
    return std::make_unique<DesktopDriver>(session.runtime(), std::move(run));
  };
  int status = 0;
  {
    const std::unique_ptr<Session> session =
        SetUpSession({"--autoplay", "--levels", "1", "--content", SUNTAN_SOURCE_DIR "/content",
                      "--save-dir", save.string()},
                     hooks, status);
    Driver* const window = session ? session->window() : nullptr;
    if (window != nullptr) {
      Clock::time_point last = Clock::now();
      bool first = true;
      const game::LevelController* level = nullptr;
      while (true) {
        const std::string stage = StageOf(level);
        const double cpuBefore = ThreadCpuSeconds();
        if (!window->RunFrame()) break;
        const bool more = session->AfterFrame();
        const Clock::time_point now = Clock::now();
        const double cpuMs = (ThreadCpuSeconds() - cpuBefore) * 1000;
        if (first) {
          played.firstMs = Ms(now - last);
          played.firstCpuMs = cpuMs;
        } else {
          played.frames.push_back(Ms(now - last));
          played.cpu.push_back(cpuMs);
          played.stages.push_back(stage);
        }
        first = false;
        last = now;
        if (!more) break;
      }
      const Autoplayer* autoplay = session->autoplayer();
      played.ok = autoplay && autoplay->reports().size() == 1 && autoplay->reports()[0].won &&
                  autoplay->errorCount() == 0;
    }
  }
  fs::remove_all(save);
  std::string line = out.str();
  if (!line.empty() && line.back() == '\n') line.pop_back();
  played.levelLine = line;
  return played;
}

void Print(const char* body, const Played& p) {
  const int over = Over(p.frames, kFrameBudgetMs);
  std::printf(
      "  %s level: first frame %.1f ms (target 25; CPU %.1f); after it %zu frames, median %.2f ms "
      "(the main "
      "thread's CPU %.2f ms), worst %.1f ms, %d over 16.7 ms (%.1f %%; target 0)\n",
      body, p.firstMs, p.firstCpuMs, p.frames.size(), Median(p.frames), Median(p.cpu),
      p.frames.empty() ? 0.0 : *std::max_element(p.frames.begin(), p.frames.end()), over,
      p.frames.empty() ? 0.0 : 100.0 * over / static_cast<double>(p.frames.size()));
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> byStage;
  std::vector<std::string> order;
  for (size_t i = 0; i < p.frames.size(); ++i) {
    if (!byStage.count(p.stages[i])) order.push_back(p.stages[i]);
    byStage[p.stages[i]].first.push_back(p.frames[i]);
    byStage[p.stages[i]].second.push_back(p.cpu[i]);
  }
  for (const std::string& stage : order) {
    const auto& [wall, cpu] = byStage[stage];
    std::printf(
        "    %-18s %5zu frames, median %5.2f ms%s (CPU %5.2f), worst %5.1f ms, %d over 16.7 ms\n",
        stage.c_str(), wall.size(), Median(wall), stage == "finish" ? " (target 8.3)" : "",
        Median(cpu), *std::max_element(wall.begin(), wall.end()), Over(wall, kFrameBudgetMs));
  }
  std::printf("    the game's own line: %s\n", p.levelLine.c_str());
}

}  // namespace
}  // namespace suntan

int main() {
  using namespace suntan;
  SetUpAllocator();
  if (!std::getenv("DISPLAY")) {
    std::printf("window_frame_bench: no display, nothing measured (run under Xvfb)\n");
    return 0;
  }
  Log::SetEchoToStderr(false);
  PrepareWindowSystem();
  const double floorBefore = ClearAndSwapMs();
  const Played female = PlayLevel("female", 0);
  const Played male = PlayLevel("male", kMaleLevel);
  const double floorAfter = ClearAndSwapMs();
  if (floorBefore < 0 || !female.ok || !male.ok) {
    std::printf("window_frame_bench: no window, or the autoplay did not win its levels\n");
    return 1;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  cpu_set_t cores;
  CPU_ZERO(&cores);
  sched_getaffinity(0, sizeof cores, &cores);
  std::printf(
      "window frames, %d x %d, swap to swap, unpaced (%d cores, LP_NUM_THREADS=%s): "
      "clear-and-swap floor %.2f ms median before the levels, %.2f ms after\n",
      kWidth, kHeight, CPU_COUNT(&cores), threads ? threads : "unset", floorBefore, floorAfter);
  Print("female", female);
  Print("male", male);
  return 0;
}
