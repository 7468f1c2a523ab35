#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace suntan {

// What the command line asks for; unset options take their defaults later,
// once game.json is read.
struct AppOptions {
  bool help = false;
  bool helpMarkdown = false;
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

// The sections of --help and of the options page, in their order.
enum class OptionGroup { Play, Output, ContentTools, Autoplay, Diagnostics };

// One option of the command line. The parser, --help and the options page
// are all made from these rows, so an option is added by adding its row.
struct OptionRow {
  std::string_view name = {};   // "--frames"
  std::string_view alias = {};  // a short spelling ("-h"); seldom
  // What --help calls its value ("N"), a word per argument it takes ("FROM
  // TO"); empty for a switch.
  std::string_view value = {};
  OptionGroup group = OptionGroup::Play;
  std::string_view help = {};  // for --help and the page
  std::string_view more = {};  // for the page only: the details --help leaves out
  // The option that must be given too, else a usage error ("--levels" needs
  // "--autoplay"); empty when it stands alone.
  std::string_view goesWith = {};
  bool repeatable = false;  // each use adds one more; otherwise the last one wins
  // Takes the values in, one per word of `value` (none for a switch).
  // Returns what the option wants when they will not do ("a whole number of
  // frames, 0 or more"), else an empty string.
  std::function<std::string(AppOptions&, const std::vector<std::string>& values)> read = {};
};

const std::vector<OptionRow>& OptionTable();

struct ExitStatusRow {
  int status = 0;
  std::string_view help = {};  // for --help and the page
  std::string_view more = {};  // for the page only
};

const std::vector<ExitStatusRow>& ExitStatusTable();

struct CommandLine {
  AppOptions options;
  std::vector<std::string> errors;  // usage errors, in the order found
};

// The arguments after the program name. Options take their value as the
// next argument or after '=' ("--frames 10", "--frames=10").
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The same with another table, for tests of the parser itself.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<OptionRow>& table);

std::string UsageText();

// The option and exit status tables of docs/options.md, in Markdown, as
// --help-markdown prints them.
std::string OptionsMarkdown();

}  // namespace suntan
