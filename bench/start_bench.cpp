// How soon the game shows its first picture: the program run in a window for
// one drawn frame (which shows the game scene) from a fresh save, timed from
// the start of the process to its end (an upper bound on the time to that
// frame: it includes closing down), beside a run of two frames. Medians of
// several runs, taken in turn. Needs a display; Xvfb will do. Target: at most
// 150 ms to the first picture.
#include <fcntl.h>
#include <spawn.h>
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

// Wall milliseconds of one run, or a negative number when it failed.
double RunFrames(const int frames, const fs::path& save) {
  fs::remove_all(save);
  const std::string count = std::to_string(frames);
  const std::string saveDir = save.string();
  std::vector<std::string> args = {
      SUNTAN_BINARY, "--frames", count, "--content", SUNTAN_SOURCE_DIR "/content",
      "--save-dir",  saveDir};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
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
  const fs::path save =
      fs::temp_directory_path() / ("suntan-start-bench-" + std::to_string(getpid()));
  RunFrames(1, save);  // warms the file cache and the shader cache
  std::vector<double> one, two;
  for (int i = 0; i < kRuns; ++i) {
    one.push_back(RunFrames(1, save));
    two.push_back(RunFrames(2, save));
  }
  fs::remove_all(save);
  if (*std::min_element(one.begin(), one.end()) < 0 ||
      *std::min_element(two.begin(), two.end()) < 0) {
    std::printf("start_bench: the game did not run in a window\n");
    return 1;
  }
  std::printf(
      "start: to the first drawn frame, the game's, %.0f ms (target 150 ms); two frames %.0f ms; "
      "whole runs, medians of %d\n",
      Median(one), Median(two), kRuns);
  return 0;
}
