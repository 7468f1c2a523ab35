// How soon the game shows its first picture: the program run in a window for
// one drawn frame (which shows the game scene) from a fresh save. Timed from
// the start of the process: its window's first swap (the loading picture,
// known by the line the game logs as it comes through a pipe), the end of
// its first frame (the end of its trace, which a FIFO hands over as the frame
// is done and before anything is shut down) and the whole run, closing down
// included. Beside them, taken in turns with the game's runs, the same for a
// bare window: this program started again to open a window as the game does
// (the same library, size and context), clear it and swap once, then say so
// through the FIFO. Medians of several runs. Needs a display; Xvfb will do.
// Targets: the first swap at most twice the bare window's, and at most
// 150 ms to the first frame.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/allocator.h"
#include "platform/drivers/desktop/desktop_window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;

struct Run {
  double firstSwapMs = -1;   // the window's loading picture; negative: none came
  double firstFrameMs = -1;  // negative: the run failed
  double wholeMs = -1;
};

// The line the game logs as its window's first swap shows the loading picture.
constexpr const char* kLoadingShown = "window: loading picture shown";

using Clock = std::chrono::steady_clock;

double Since(const Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The bare window's run: opens, clears, swaps, then opens the FIFO and
// closes it again, which ends the reader's wait.
int BareWindow(const char* fifo) {
  suntan::PrepareWindowSystem();
  suntan::DesktopWindow window;
  if (!window.Open(540, 960, "bare", suntan::WindowOptions{})) return 1;
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  const auto clearColor =
      reinterpret_cast<ClearColor>(suntan::DesktopWindow::GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<Clear>(suntan::DesktopWindow::GetProcAddress("glClear"));
  if (clearColor == nullptr || clear == nullptr) return 1;
  clearColor(0.3f, 0.6f, 0.9f, 1.0f);
  clear(0x4000 | 0x0100);  // colour and depth
  window.SwapBuffers();
  if (const int fd = open(fifo, O_WRONLY); fd >= 0) close(fd);
  return 0;
}

std::string self;

Run RunOneFrame(const fs::path& scratch, const bool bare) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path trace = scratch / "trace";
  if (mkfifo(trace.c_str(), 0600) != 0) return {};
  const std::string saveDir = (scratch / "save").string();
  std::vector<std::string> args = {
      SUNTAN_BINARY, "--frames", "1",       "--content",   SUNTAN_SOURCE_DIR "/content",
      "--save-dir",  saveDir,    "--trace", trace.string()};
  if (bare) args = {self, "--bare-window", trace.string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The game's log comes through a pipe, read as it comes, for the time of
  // the loading picture's line.
  int log[2];
  if (pipe(log) != 0) return {};
  posix_spawn_file_actions_adddup2(&actions, log[1], 2);
  posix_spawn_file_actions_addclose(&actions, log[0]);
  posix_spawn_file_actions_addclose(&actions, log[1]);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(log[1]);
  if (spawned != 0) {
    close(log[0]);
    return {};
  }
  Run run;
  std::thread logReader([&run, start, fd = log[0]] {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(got));
      if (run.firstSwapMs < 0 && text.find(kLoadingShown) != std::string::npos)
        run.firstSwapMs = Since(start);
    }
    close(fd);
  });
  // The trace is closed once the frame is over; a run that never gets that
  // far closes it on exit.
  if (const int fd = open(trace.c_str(), O_RDONLY); fd >= 0) {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
    run.firstFrameMs = Since(start);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.wholeMs = Since(start);
  logReader.join();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--bare-window") return BareWindow(argv[2]);
  self = fs::canonical("/proc/self/exe").string();
  suntan::SetUpAllocator();
  if (!std::getenv("DISPLAY")) {
    std::printf("start_bench: no display, nothing measured (run under Xvfb)\n");
    return 0;
  }
  const fs::path scratch =
      fs::temp_directory_path() / ("suntan-start-bench-" + std::to_string(getpid()));
  // Warms the file cache and the shader cache.
  RunOneFrame(scratch, false);
  RunOneFrame(scratch, true);
  std::vector<double> swap, first, whole, bareFirst, bareWhole;
  for (int i = 0; i < kRuns; ++i) {
    const Run run = RunOneFrame(scratch, false);
    swap.push_back(run.firstSwapMs);
    first.push_back(run.firstFrameMs);
    whole.push_back(run.wholeMs);
    const Run bare = RunOneFrame(scratch, true);
    bareFirst.push_back(bare.firstFrameMs);
    bareWhole.push_back(bare.wholeMs);
  }
  fs::remove_all(scratch);
  if (*std::min_element(first.begin(), first.end()) < 0 ||
      *std::min_element(swap.begin(), swap.end()) < 0) {
    std::printf("start_bench: the game did not run in a window\n");
    return 1;
  }
  if (*std::min_element(bareFirst.begin(), bareFirst.end()) < 0) {
    std::printf("start_bench: the bare window did not open\n");
    return 1;
  }
  const double bare = Median(bareFirst);
  std::printf(
      "start: the game's first swap (its loading picture) %.0f ms (fastest %.0f ms); its first "
      "drawn frame %.0f ms (target 150 ms; fastest %.0f ms); the whole run of one frame %.0f ms; "
      "medians of %d\n",
      Median(swap), *std::min_element(swap.begin(), swap.end()), Median(first),
      *std::min_element(first.begin(), first.end()), Median(whole), kRuns);
  std::printf(
      "start: a bare window's first swap, in turns with those, %.0f ms (fastest %.0f ms; its whole "
      "run %.0f ms): the game's first swap takes %.2f times as long (target 2), its first frame "
      "%.2f times\n",
      bare, *std::min_element(bareFirst.begin(), bareFirst.end()), Median(bareWhole),
      Median(swap) / bare, Median(first) / bare);
  return 0;
}
