#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "platform/core/float_chars.h"

namespace suntan {

namespace {

bool ParseInt(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && at == end && !text.empty();
}

bool ParseDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = ReadDouble(text.data(), end, out);
  return ec == std::errc() && at == end && !text.empty();
}

// "540x960"
bool ParseScreen(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h)) return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

using ValueOption = std::function<std::string(AppOptions&, const std::string& value)>;

const std::map<std::string, ValueOption>& ValueOptions() {
  static const std::map<std::string, ValueOption> options = {
      {"--frames",
       [](AppOptions& o, const std::string& v) -> std::string {
         int64_t frames = 0;
         if (!ParseInt(v, frames) || frames < 0)
           return "--frames wants a whole number of frames, 0 or more";
         o.frames = frames;
         return {};
       }},
      {"--dt",
       [](AppOptions& o, const std::string& v) -> std::string {
         double dt = 0;
         if (!ParseDouble(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
           return "--dt wants a time step in seconds, above 0 and at most 1";
         o.dt = dt;
         return {};
       }},
      {"--frames-per-draw",
       [](AppOptions& o, const std::string& v) -> std::string {
         int64_t frames = 0;
         if (!ParseInt(v, frames) || frames < 1 || frames > 1000)
           return "--frames-per-draw wants a number of frames from 1 to 1000";
         o.framesPerDraw = static_cast<int>(frames);
         return {};
       }},
      {"--screen",
       [](AppOptions& o, const std::string& v) -> std::string {
         int w = 0, h = 0;
         if (!ParseScreen(v, w, h)) return "--screen wants WIDTHxHEIGHT in pixels, such as 540x960";
         o.screenWidth = w;
         o.screenHeight = h;
         return {};
       }},
      {"--input",
       [](AppOptions& o, const std::string& v) {
         o.inputFile = v;
         return std::string();
       }},
      {"--trace",
       [](AppOptions& o, const std::string& v) {
         o.traceFile = v;
         return std::string();
       }},
      {"--watch",
       [](AppOptions& o, const std::string& v) -> std::string {
         const size_t dot = v.find('.');
         if (dot == std::string::npos || dot == 0 || dot + 1 == v.size())
           return "--watch wants Type.field, such as CanvasController.level";
         o.watches.push_back(v);
         return {};
       }},
      {"--save-dir",
       [](AppOptions& o, const std::string& v) {
         o.saveDir = v;
         return std::string();
       }},
      {"--content",
       [](AppOptions& o, const std::string& v) {
         o.contentDir = v;
         return std::string();
       }},
      {"--levels",
       [](AppOptions& o, const std::string& v) -> std::string {
         int64_t levels = 0;
         if (!ParseInt(v, levels) || levels < 1 || levels > 1000000)
           return "--levels wants a number of levels, 1 or more";
         o.levels = static_cast<int>(levels);
         return {};
       }},
      {"--fail-every",
       [](AppOptions& o, const std::string& v) -> std::string {
         int64_t every = 0;
         if (!ParseInt(v, every) || every < 1 || every > 1000000)
           return "--fail-every wants a whole number of levels, 1 or more";
         o.failEvery = static_cast<int>(every);
         return {};
       }},
      {"--chaos",
       [](AppOptions& o, const std::string& v) -> std::string {
         uint64_t seed = 0;
         const char* end = v.data() + v.size();
         const auto [at, ec] = std::from_chars(v.data(), end, seed);
         if (ec != std::errc() || at != end)
           return "--chaos wants a seed, a whole number 0 or more";
         o.chaosSeed = seed;
         return {};
       }},
      {"--record",
       [](AppOptions& o, const std::string& v) {
         o.recordFile = v;
         return std::string();
       }},
      {"--content-budget",
       [](AppOptions& o, const std::string& v) -> std::string {
         int64_t mb = 0;
         if (!ParseInt(v, mb) || mb < 16 || mb > 65536)
           return "--content-budget wants megabytes, 16 to 65536";
         o.contentBudgetMb = mb;
         return {};
       }},
      {"--watch-object",
       [](AppOptions& o, const std::string& v) {
         o.watchObjects.push_back(v);
         return std::string();
       }},
      {"--screenshot",
       [](AppOptions& o, const std::string& v) {
         o.screenshot = v;
         return std::string();
       }},
      {"--screenshot-texts",
       [](AppOptions& o, const std::string& v) {
         o.screenshotTexts = v;
         return std::string();
       }},
  };
  return options;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  AppOptions& options = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--headless" || name == "--validate" || name == "--bake-stencils" ||
        name == "--bake-references" || name == "--autoplay" || name == "--report-memory" ||
        name == "--draw-every-frame") {
      if (equals != std::string::npos) {
        result.error = name + " takes no value";
        return result;
      }
      (name == "--headless"           ? options.headless
       : name == "--validate"         ? options.validate
       : name == "--bake-stencils"    ? options.bakeStencils
       : name == "--autoplay"         ? options.autoplay
       : name == "--report-memory"    ? options.reportMemory
       : name == "--draw-every-frame" ? options.drawEveryFrame
                                      : options.bakeReferences) = true;
      continue;
    }
    if (name == "--prove-levels") {
      int64_t from = 0, to = 0;
      if (equals != std::string::npos || i + 2 >= args.size() || !ParseInt(args[i + 1], from) ||
          !ParseInt(args[i + 2], to) || from < 1 || to < from || to > 1000000) {
        result.error = "--prove-levels wants two level numbers, FROM and TO, 1 <= FROM <= TO";
        return result;
      }
      options.proveLevels = std::make_pair(static_cast<int>(from), static_cast<int>(to));
      i += 2;
      continue;
    }
    const auto option = ValueOptions().find(name);
    if (option == ValueOptions().end()) {
      result.error =
          arg.starts_with("-") ? "unknown option " + name : "unexpected argument '" + arg + "'";
      return result;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      result.error = name + " needs a value";
      return result;
    }
    if (value.empty()) {
      result.error = name + " needs a value";
      return result;
    }
    result.error = option->second(options, value);
    if (!result.error.empty()) return result;
  }
  if (options.proveLevels) {
    if (options.autoplay || options.failEvery || options.chaosSeed || options.inputFile) {
      result.error =
          "--prove-levels plays by itself: it goes with no --autoplay, --fail-every, "
          "--chaos or --input";
      return result;
    }
    options.autoplay = true;
    options.headless = true;
    options.levels = 2 * (options.proveLevels->second - options.proveLevels->first + 1);
  }
  if (!options.autoplay && (options.failEvery || options.chaosSeed))
    result.error = "--fail-every and --chaos go with --autoplay";
  if (options.drawEveryFrame && !options.screenshot)
    result.error = "--draw-every-frame goes with --screenshot";
  return result;
}

std::string UsageText() {
  return R"(usage: suntan [options]

Plays the game. Without a display (or with --headless) it plays headless: a
fixed time step, pointer input from a script, and a per-frame trace.

  --headless           run without a window
  --frames N           stop after N frames (headless: 600 unless given)
  --dt SECONDS         the time step of a headless frame (default: 1 / frameRate of game.json);
                       in the browser, every frame's step instead of the time since the last
  --frames-per-draw N  in the browser: run N frames for each one drawn (default 1); with --dt
                       a fast-forward, for tests
  --screen WxH         the screen size in pixels (default: referenceScreen of game.json)
  --input FILE         pointer events to play, a JSON list such as
                       [{"frame": 12, "pointer": "down", "x": 270, "y": 480}], x and y in
                       pixels from the screen's bottom-left corner (y grows upwards)
  --trace FILE         write one JSON object per frame to FILE (JSON lines)
  --watch Type.field   put this field of the first component of Type in every trace line;
                       may be given more than once
  --save-dir DIR       where preferences and analytics are kept
                       (default: $XDG_DATA_HOME/suntan, else ~/.local/share/suntan)
  --content DIR        the content folder, the one holding game.json (default: the first with
                       game.json of $SUNTAN_CONTENT_DIR, ./content and the source tree's content)
  --validate           load every scene and template, report every error found, and exit
  --bake-stencils      lay every stencil template on every character at the drop target,
                       spray its whole opening, write the vertex counts it exposes into the
                       templates' characterUVCounts, and exit
  --bake-references    draw every level's reference pictures, the tan each correct stencil
                       leaves at the drop target, with the game's renderer, and exit; needs
                       a display (Xvfb will do)
  --screenshot FILE    run --frames N frames (1 unless given) in a hidden window with the
                       fixed time step and the --input script, write the last frame as a PNG
                       and exit; needs a display (Xvfb will do). Only the last frame is
                       drawn; the frames before it run as headless ones
  --draw-every-frame   with --screenshot: draw every frame, as a window does (slower; the
                       picture is the same)
  --screenshot-texts FILE  with --screenshot: write the texts the picture shows as JSON, each
                       with its box in pixels from the bottom-left and its colour
  --autoplay           play by itself, through pointer input alone, and print a line per level
  --levels N           with --autoplay: stop after N levels (default 1); a fail counts as one
  --fail-every K       with --autoplay: lay wrong stencils on every K-th level, then restart it
  --chaos SEED         with --autoplay: mix in bursts of random pointer input and check the
                       game's invariants every frame
  --record FILE        write the run's pointer as an input script as it goes (--input
                       replays it)
  --content-budget MB  what decoded pictures, meshes and clips may take in memory in all
                       (default 256)
  --watch-object PATH  put the object's active flag, world and screen position and screen rect in
                       every trace line
  --report-memory      print the resident memory at levels 1, 100 and 200
  --prove-levels FROM TO  make levels FROM to TO (the numbers a fresh save plays them at) and
                       play each headless through pointer input, wrong stencils first (it must
                       fail) and then right (it must be won at 99 % or more with three stars);
                       a line per level and a summary; exit 6 on the first level not proved
  --help               show this text

With no --headless and a display, the game opens in a window: the left mouse
button is the finger, Esc pauses the game, F12 saves a screenshot; closing the window quits.

Exit status: 0 done, 1 no window for --screenshot, 2 usage error, 3 content error,
4 trace not written, 5 screenshot not written, 6 the autoplay failed.
)";
}

}  // namespace suntan
