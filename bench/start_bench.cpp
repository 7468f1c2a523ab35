// How soon the game shows its first picture: the program run in a window for
// one drawn frame (which shows the game scene) from a fresh save. The time to
// the first frame is from the start of the process to the end of its trace,
// which a FIFO hands over as the frame is done and before anything is shut
// down; the whole run, closing down included, beside it. Medians of several
// runs. Needs a display; Xvfb will do. Target: at most 150 ms to the first
// picture.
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
#include <vector>

#include "platform/core/allocator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 7;

struct Run {
  double firstFrameMs = -1;  // negative: the run failed
  double wholeMs = -1;
};

using Clock = std::chrono::steady_clock;

double Since(const Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Run RunOneFrame(const fs::path& scratch) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path trace = scratch / "trace";
  if (mkfifo(trace.c_str(), 0600) != 0) return {};
  const std::string saveDir = (scratch / "save").string();
  std::vector<std::string> args = {
      SUNTAN_BINARY, "--frames", "1",       "--content",   SUNTAN_SOURCE_DIR "/content",
      "--save-dir",  saveDir,    "--trace", trace.string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  Run run;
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  suntan::SetUpAllocator();
  if (!std::getenv("DISPLAY")) {
    std::printf("start_bench: no display, nothing measured (run under Xvfb)\n");
    return 0;
  }
  const fs::path scratch =
      fs::temp_directory_path() / ("suntan-start-bench-" + std::to_string(getpid()));
  RunOneFrame(scratch);  // warms the file cache and the shader cache
  std::vector<double> first, whole;
  for (int i = 0; i < kRuns; ++i) {
    const Run run = RunOneFrame(scratch);
    first.push_back(run.firstFrameMs);
    whole.push_back(run.wholeMs);
  }
  fs::remove_all(scratch);
  if (*std::min_element(first.begin(), first.end()) < 0) {
    std::printf("start_bench: the game did not run in a window\n");
    return 1;
  }
  std::printf(
      "start: to the first drawn frame, the game's, %.0f ms (target 150 ms; fastest %.0f ms); the "
      "whole run of one frame %.0f ms; medians of %d\n",
      Median(first), *std::min_element(first.begin(), first.end()), Median(whole), kRuns);
  return 0;
}
