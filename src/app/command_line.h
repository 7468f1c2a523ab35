#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace suntan {

// What the command line asks for; unset options take their defaults later,
// once game.json is read.
struct AppOptions {
  bool help = false;
  bool headless = false;
  bool validate = false;
  bool bakeStencils = false;
  bool bakeReferences = false;
  std::optional<int64_t> frames;
  std::optional<double> dt;  // seconds
  std::optional<int> screenWidth;
  std::optional<int> screenHeight;
  std::optional<std::filesystem::path> inputFile;
  std::optional<std::filesystem::path> traceFile;
  std::vector<std::string> watches;  // "Type.field"
  std::optional<std::filesystem::path> saveDir;
  std::optional<std::filesystem::path> contentDir;
  std::optional<std::filesystem::path> screenshot;
  // With a screenshot: the texts it shows, their boxes and colours, as JSON.
  std::optional<std::filesystem::path> screenshotTexts;
  bool drawEveryFrame = false;  // with --screenshot
  int framesPerDraw = 1;        // the page only
  // The autoplay: plays levels by pointer input alone.
  bool autoplay = false;
  int levels = 1;
  int failEvery = 0;
  std::optional<uint64_t> chaosSeed;
  std::optional<std::filesystem::path> recordFile;  // the run's pointer as an input script
  std::vector<std::string> watchObjects;            // object paths to probe in the trace
  bool reportMemory = false;
  // Makes and plays levels FROM..TO (numbers as a player sees them on a fresh
  // save), each laid wrong and then right, and says whether each is proved.
  std::optional<std::pair<int, int>> proveLevels;
  std::optional<int64_t> contentBudgetMb;  // what decoded content may take in memory
};

struct CommandLine {
  AppOptions options;
  std::string error;  // a usage error when not empty
};

// The arguments after the program name. Options take their value as the
// next argument or after '=' ("--frames 10", "--frames=10").
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace suntan
