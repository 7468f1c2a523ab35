/*
 * Turns the program's arguments into an AppOptions, and prints the help and the options page from
 * the same rows. A row carries a reader that stores its values in the options and returns an empty
 * string, or returns the words for what it wanted. ParseCommandLine finds the row of an argument,
 * gathers as many values as its placeholder has words, runs the reader, and checks which options
 * go together once all arguments are read. Errors pile up as strings beside the options, which may
 * then be half filled, so they mean something only when the error list is empty. UsageText and
 * OptionsMarkdown walk the rows group by group and share the helpers that word them.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "app/app.h"
#include "platform/core/float_chars.h"

namespace suntan {

namespace {

// The whole text must be the number: "12x" stops before the end and fails, and so do " 12" and
// "+12", since from_chars skips no spaces and takes no plus sign. A number too large for int64_t
// fails through `ec`. `out` may already hold 12 after "12x", so it counts only when this returns
// true.
bool ParseInt(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && at == end && !text.empty();
}

// Holds to the same whole-text rule as ParseInt, so "0.5s" fails. Range and finiteness are left to
// the caller.
bool ParseDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = ReadDouble(text.data(), end, out);
  return ec == std::errc() && at == end && !text.empty();
}

// "540x960"
bool ParseScreen(const std::string& text, int& width, int& height) {
  // The first 'x' splits the text. "540x960x2" leaves "960x2" for the height and "x960" leaves
  // nothing for the width, and ParseInt refuses both.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h)) return false;
  // The range is checked while the numbers are still 64 bits wide, so the casts below lose
  // nothing. The outputs are written only after every check, so a refused size leaves them as they
  // were.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The readers most rows share, so that a row says only where its value goes.
using Reader = std::function<std::string(AppOptions&, const std::vector<std::string>&)>;

// For a row of one value: reads that value.
template <class Read>
Reader One(Read read) {
  // front() needs at least one value, which the parser ensures for a row whose placeholder is not
  // empty. `read` is captured by copy because the Reader lives on in the table after One returns.
  return [read](AppOptions& o, const std::vector<std::string>& values) {
    return read(o, values.front());
  };
}

// A switch can only be turned on: its reader ignores the values, and the parser refuses
// "--headless=false" before it gets here. The empty string it returns means accepted.
Reader Switch(bool AppOptions::*field) {
  return [field](AppOptions& o, const std::vector<std::string>&) {
    o.*field = true;
    return std::string();
  };
}

// Stores the path as typed without looking at the disk, so a missing file shows up only when the
// path is used. A second use of the option replaces the first.
Reader Path(std::optional<std::filesystem::path> AppOptions::*field) {
  return One([field](AppOptions& o, const std::string& v) {
    o.*field = v;
    return std::string();
  });
}

// Keeps every value in the order given, duplicates included; this suits the repeatable options.
Reader Append(std::vector<std::string> AppOptions::*field) {
  return One([field](AppOptions& o, const std::string& v) {
    (o.*field).push_back(v);
    return std::string();
  });
}

// Lets Whole write to plain and optional fields alike. For an optional field the overload below is
// the more specialised and wins, so T is the type inside it. Neither checks the range before
// narrowing; Whole has done so.
template <class T>
void Assign(T& to, int64_t n) {
  to = static_cast<T>(n);
}
template <class T>
void Assign(std::optional<T>& to, int64_t n) {
  to = static_cast<T>(n);
}

// Both bounds are allowed values. They are compared as int64_t before Assign narrows, so `most`
// must fit the field's own type. With bounds 1 and 1000, "1000" is stored, while "1001" returns
// `wants` and leaves the field alone.
template <class Field>
Reader Whole(Field AppOptions::*field, int64_t least, int64_t most, std::string wants) {
  return One([=](AppOptions& o, const std::string& v) {
    int64_t n = 0;
    if (!ParseInt(v, n) || n < least || n > most) return wants;
    Assign(o.*field, n);
    return std::string();
  });
}

// Fits only a field of 64 bits, such as `frames`; with an int field a large number would pass the
// check and then be cut by the cast.
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// A new group needs its title here and its place in kGroups below.
constexpr std::string_view GroupTitle(OptionGroup group) {
  switch (group) {
    case OptionGroup::Play:
      return "Play";
    case OptionGroup::Output:
      return "Output";
    case OptionGroup::ContentTools:
      return "Content tools";
    case OptionGroup::Autoplay:
      return "Autoplay";
    case OptionGroup::Diagnostics:
      return "Diagnostics";
  }
  // Every enumerator returns above; this covers a value that is none of them.
  return "";
}

// Both printers go through this list and pick the rows of each group, so a group left out of it
// would vanish from --help and the page while its options still parsed.
constexpr OptionGroup kGroups[] = {OptionGroup::Play, OptionGroup::Output,
                                   OptionGroup::ContentTools, OptionGroup::Autoplay,
                                   OptionGroup::Diagnostics};

// Names must match in full; there are no abbreviations. The test for an empty alias matters:
// without it an empty argument, or one like "=5", would match the first row that has no alias. The
// result points into `table` and is good only while that table lives unchanged.
const OptionRow* FindOption(const std::vector<OptionRow>& table, std::string_view name) {
  for (const OptionRow& row : table)
    if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
  return nullptr;
}

// What --help and the page both say of an option, before the page's details.
std::string HelpOf(const OptionRow& row) {
  // The row of --levels, for one, becomes "with --autoplay: stop after N levels (default 1); a
  // fail counts as one". The rows therefore leave such remarks out of their own help.
  std::string text;
  if (!row.goesWith.empty()) text += "with " + std::string(row.goesWith) + ": ";
  text += row.help;
  if (row.repeatable) text += "; may be given more than once";
  return text;
}

// A value's placeholder has a word per argument it takes ("FROM TO").
size_t ValueCount(std::string_view value) {
  // An empty placeholder marks a switch. Otherwise the spaces are counted, not the words, so the
  // words must be parted by single spaces: "FROM TO" has one space and gives 2.
  if (value.empty()) return 0;
  return 1 + static_cast<size_t>(std::count(value.begin(), value.end(), ' '));
}

// Appends `text` to `out` in lines of at most `width` columns, the first
// starting where `out` ends (column `at`), the others at `indent`.
void Wrap(std::string& out, size_t at, std::string_view text, size_t indent, size_t width = 98) {
  // Tracks the column where the next character goes, counted in bytes, so a character of several
  // bytes counts as several columns.
  size_t column = at;
  bool first = true;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The last word has no space after it; emptying `text` then ends the loop.
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    // The 1 is for the space before the word. At column 90 with a width of 98, a word of 7 letters
    // ends at 98 and stays, and one of 8 moves to the next line. The first word never moves, and a
    // word longer than the line is left whole.
    if (!first && column + 1 + word.size() > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  out += '\n';
}

// Gives "--frames N", or the bare name for a switch. The alias is left out; OptionsMarkdown adds
// it itself.
std::string Spelling(const OptionRow& row) {
  std::string text(row.name);
  if (!row.value.empty()) text += " " + std::string(row.value);
  return text;
}

// Adds the full stop after `help`, so a row's help is written without one at its end, while `more`
// brings its own.
std::string PageText(std::string_view help, std::string_view more) {
  std::string text(help);
  text += '.';
  if (!more.empty()) text += " " + std::string(more);
  return text;
}

}  // namespace

// The order of the rows is the order within each group on both pages, and also the order in which
// missing companion options are reported.
const std::vector<OptionRow>& OptionTable() {
  using enum OptionGroup;
  // Built once, on the first call, and kept until the program ends, so row pointers and views of
  // the names stay good. The initialisers must follow the order of OptionRow's members, and
  // members left out keep their defaults.
  static const std::vector<OptionRow> rows = {
      {.name = "--headless",
       .group = Play,
       .help = "run without a window: a fixed time step, the pointer from --input",
       .more = "Also what happens when no window can be opened.",
       .read = Switch(&AppOptions::headless)},
      {.name = "--frames",
       .value = "N",
       .group = Play,
       .help = "stop after N frames (headless: 600 unless given)",
       .read = Whole(&AppOptions::frames, 0, kNoLimit, "a whole number of frames, 0 or more")},
      {.name = "--dt",
       .value = "SECONDS",
       .group = Play,
       .help = "the time step of a headless frame (default: 1 / frameRate of game.json); in the "
               "browser, every frame's step instead of the time since the last",
       .read = One([](AppOptions& o, const std::string& v) -> std::string {
         double dt = 0;
         // A NaN makes both comparisons false and would slip through them, so isfinite is needed
         // besides the range. A step of exactly 1 passes.
         if (!ParseDouble(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
           return "a time step in seconds, above 0 and at most 1";
         o.dt = dt;
         return {};
       })},
      {.name = "--frames-per-draw",
       .value = "N",
       .group = Play,
       .help = "in the browser: run N frames for each one drawn (default 1); with --dt a "
               "fast-forward, for tests",
       .more = "The page's `frames-per-draw` query parameter gives it.",
       .read = Whole(&AppOptions::framesPerDraw, 1, 1000, "a number of frames from 1 to 1000")},
      {.name = "--screen",
       .value = "WxH",
       .group = Play,
       .help = "the screen size in pixels (default: referenceScreen of game.json)",
       .more = "The game's is 540x960.",
       .read = One([](AppOptions& o, const std::string& v) -> std::string {
         int w = 0, h = 0;
         // Width and height are set together or not at all, so later code never meets one without
         // the other from here.
         if (!ParseScreen(v, w, h)) return "WIDTHxHEIGHT in pixels, such as 540x960";
         o.screenWidth = w;
         o.screenHeight = h;
         return {};
       })},
      {.name = "--input",
       .value = "FILE",
       .group = Play,
       .help = "pointer events to play, a JSON list such as [{\"frame\": 12, \"pointer\": "
               "\"down\", \"x\": 270, \"y\": 480}], x and y in pixels from the screen's "
               "bottom-left corner (y grows upwards)",
       .more = "See Pointer scripts in docs/playing.md.",
       .read = Path(&AppOptions::inputFile)},
      {.name = "--save-dir",
       .value = "DIR",
       .group = Play,
       .help = "where preferences and analytics are kept (default: $XDG_DATA_HOME/suntan, else "
               "~/.local/share/suntan)",
       .more = "They are `prefs.json`, `analytics.jsonl`, `events.jsonl` (with `player-id`) "
               "and the pictures the win page's Share makes.",
       .read = Path(&AppOptions::saveDir)},
      {.name = "--content",
       .value = "DIR",
       .group = Play,
       .help = "the content folder, the one holding game.json (default: the first with "
               "game.json of $SUNTAN_CONTENT_DIR, ./content and the source tree's content)",
       .read = Path(&AppOptions::contentDir)},
      {.name = "--content-budget",
       .value = "MB",
       .group = Play,
       .help = "what decoded pictures, meshes and clips may take in memory in all (default 256)",
       .more = "An asset that would pass it is a content error naming its file.",
       .read = Whole(&AppOptions::contentBudgetMb, 16, 65536, "megabytes, 16 to 65536")},

      {.name = "--screenshot",
       .value = "FILE",
       .group = Output,
       .help = "run --frames N frames (1 unless given) in a hidden window with the fixed time "
               "step and the --input script, write the last frame as a PNG and exit; needs a "
               "display (Xvfb will do). Only the last frame is drawn; the frames before it run "
               "as headless ones",
       .more = "With `--autoplay` the autoplay's pointer plays instead of the script. Exit "
               "status 1 when no window can be opened.",
       .read = Path(&AppOptions::screenshot)},
      {.name = "--screenshot-texts",
       .value = "FILE",
       .group = Output,
       .help = "write the texts the picture shows as JSON, each with its box in pixels from the "
               "bottom-left and its colour",
       .more = "A list of `text`, `rect`, `color` and whether a picture drawn after the text "
               "lies over its middle (`covered`).",
       .goesWith = "--screenshot",
       .read = Path(&AppOptions::screenshotTexts)},
      {.name = "--draw-every-frame",
       .group = Output,
       .help = "draw every frame, as a window does (slower; the picture is the same)",
       .goesWith = "--screenshot",
       .read = Switch(&AppOptions::drawEveryFrame)},

      {.name = "--validate",
       .group = ContentTools,
       .help = "load every scene and template, report every error found, and exit",
       .read = Switch(&AppOptions::validate)},
      {.name = "--bake-stencils",
       .group = ContentTools,
       .help = "lay every stencil template on every character at the drop target, spray its "
               "whole opening, write the vertex counts it exposes into the templates' "
               "characterUVCounts, and exit",
       .more = "See Baking the stencil counts in docs/content.md.",
       .read = Switch(&AppOptions::bakeStencils)},
      {.name = "--bake-references",
       .group = ContentTools,
       .help = "draw every level's reference pictures, the tan each correct stencil leaves at "
               "the drop target, with the game's renderer, and exit; needs a display (Xvfb "
               "will do)",
       .more = "See Making the art in docs/art.md. Exit status 1 when no window can be opened.",
       .read = Switch(&AppOptions::bakeReferences)},

      {.name = "--prove-levels",
       .value = "FROM TO",
       .group = ContentTools,
       .help = "make levels FROM to TO (the numbers a fresh save plays them at) and play each "
               "headless through pointer input, wrong stencils first (it must fail) and then "
               "right (it must be won at 99 % or more with three stars); a line per level and "
               "a summary; exit 6 on the first level not proved",
       .more = "In a save kept in memory; a level's strip must not be the one before it. It "
               "plays by itself, so it goes with no `--autoplay`, `--fail-every`, `--chaos` or "
               "`--input`. See Levels without end in docs/content.md.",
       .read = [](AppOptions& o, const std::vector<std::string>& v) -> std::string {
         // Both values exist, because the parser runs a reader only with one value per word of the
         // placeholder.
         int64_t from = 0, to = 0;
         // FROM may equal TO, for a single level. The upper bound keeps both numbers, and the
         // count of plays worked out from them in ParseCommandLine, within an int.
         if (!ParseInt(v[0], from) || !ParseInt(v[1], to) || from < 1 || to < from || to > 1000000)
           return "two level numbers, FROM and TO, 1 <= FROM <= TO";
         o.proveLevels = std::make_pair(static_cast<int>(from), static_cast<int>(to));
         return {};
       }},

      {.name = "--autoplay",
       .group = Autoplay,
       .help = "play by itself, through pointer input alone, and print a line per level",
       .more = "Headless, it runs until its levels are played (`--frames` still stops it). "
               "See Autoplay in docs/playing.md.",
       .read = Switch(&AppOptions::autoplay)},
      {.name = "--levels",
       .value = "N",
       .group = Autoplay,
       .help = "stop after N levels (default 1); a fail counts as one",
       .goesWith = "--autoplay",
       .read = Whole(&AppOptions::levels, 1, 1000000, "a number of levels, 1 or more")},
      {.name = "--fail-every",
       .value = "K",
       .group = Autoplay,
       .help = "lay wrong stencils on every K-th level, then restart it",
       .more = "Only levels that wrong stencils alone can lose count: as many wrong ones as "
               "the level asks for, since each stencil is laid once.",
       .goesWith = "--autoplay",
       .read = Whole(&AppOptions::failEvery, 1, 1000000, "a whole number of levels, 1 or more")},
      {.name = "--chaos",
       .value = "SEED",
       .group = Autoplay,
       .help = "mix in bursts of random pointer input and check the game's invariants every "
               "frame",
       .goesWith = "--autoplay",
       .read = One([](AppOptions& o, const std::string& v) -> std::string {
         // Read as unsigned rather than through ParseInt, so that seeds up to 18446744073709551615
         // are taken. For an unsigned type from_chars knows no minus sign, so "-1" fails.
         uint64_t seed = 0;
         const char* end = v.data() + v.size();
         const auto [at, ec] = std::from_chars(v.data(), end, seed);
         if (ec != std::errc() || at != end) return "a seed, a whole number 0 or more";
         o.chaosSeed = seed;
         return {};
       })},

      {.name = "--trace",
       .value = "FILE",
       .group = Diagnostics,
       .help = "write one JSON object per frame to FILE (JSON lines)",
       .more = "See Traces in docs/playing.md.",
       .read = Path(&AppOptions::traceFile)},
      {.name = "--watch",
       .value = "Type.field",
       .group = Diagnostics,
       .help = "put this field of the first component of Type in every trace line",
       .more = "`Type.field[N]` is element N of a list field, `Type.field.length` its length, "
               "and `Path/To/Object:Type.field` reads that object's component instead of the "
               "first of its type "
               "(`Props/SunCreamSpace/SunCream:SkinnedMeshRenderer.blendShapeWeights[0]`).",
       .repeatable = true,
       .read = One([](AppOptions& o, const std::string& v) -> std::string {
         // Only the shape is checked: something must stand on both sides of the first dot, so
         // ".level" and "CanvasController." are refused. Whether the type and the field exist
         // cannot be told here.
         const size_t dot = v.find('.');
         if (dot == std::string::npos || dot == 0 || dot + 1 == v.size())
           return "Type.field, such as CanvasController.level";
         o.watches.push_back(v);
         return {};
       })},
      {.name = "--watch-object",
       .value = "PATH",
       .group = Diagnostics,
       .help = "put the object's active flag, world and screen position and screen rect in "
               "every trace line",
       .more = "Under `objects`; the screen position is through the main camera, and `rect`, "
               "`[x, y, width, height]`, is a UI element's rect or the screen bounds of the "
               "meshes drawn by the object and its children, `null` when it shows nothing.",
       .repeatable = true,
       .read = Append(&AppOptions::watchObjects)},
      {.name = "--record",
       .value = "FILE",
       .group = Diagnostics,
       .help = "write the run's pointer as an input script as it goes (--input replays it)",
       .more = "Each event reaches the file in the frame it happens. See Bug reports in "
               "docs/playing.md.",
       .read = Path(&AppOptions::recordFile)},
      {.name = "--report-memory",
       .group = Diagnostics,
       .help = "print the resident memory after levels 1, 100 and 200",
       .goesWith = "--autoplay",
       .read = Switch(&AppOptions::reportMemory)},
      {.name = "--help",
       .alias = "-h",
       .group = Diagnostics,
       .help = "show the options and the exit statuses, and exit",
       .read = Switch(&AppOptions::help)},
      {.name = "--help-markdown",
       .group = Diagnostics,
       .help = "print the option and exit status tables of docs/options.md, in Markdown",
       .more = "`tools/options-doc.sh` writes them into the page.",
       .read = Switch(&AppOptions::helpMarkdown)},
  };
  return rows;
}

// The printed numbers come from the same constants the program exits with, so the two cannot drift
// apart. Rows are printed in this order.
const std::vector<ExitStatusRow>& ExitStatusTable() {
  static const std::vector<ExitStatusRow> rows = {
      {kExitOk, "done", ""},
      {kExitNoWindow, "no window for --screenshot or --bake-references", ""},
      {kExitUsage,
       "usage error: an unknown option, a bad value, an option without the one it goes with, "
       "an unreadable --input file, an unknown --watch type or field",
       "Every usage error found is printed."},
      {kExitContent, "content error",
       "Printed to stderr; a run stops at the end of the frame whose scene load failed. A "
       "content error wins over an output that could not be written."},
      {kExitTraceNotWritten, "the --trace file cannot be created or written",
       "On a full disk too: the run stops at the end of the frame that noticed."},
      {kExitScreenshotNotWritten, "the --screenshot file cannot be written",
       "Nothing is left of it."},
      {kExitAutoplayFailed,
       "the autoplay failed: a level did not end as planned, a level could not be finished, or "
       "an invariant broke",
       ""},
      {kExitRecordNotWritten, "the --record file cannot be created or written",
       "The reason is printed, the run stops at the end of the frame that noticed, and the file "
       "keeps every event written before."},
  };
  return rows;
}

// Supplies the real table; the overload below does the parsing.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return ParseCommandLine(args, OptionTable());
}

// Goes through the arguments once from left to right and carries on after a bad value, so that one
// run can report several mistakes. An unknown argument is the exception and ends the parse at
// once.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::vector<OptionRow>& table) {
  CommandLine result;
  AppOptions& options = result.options;
  // Holds full names, so "-h" is entered as "--help". The views point into the table's rows, which
  // must outlive the call.
  std::set<std::string_view> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first '=' divides, so "--trace=a=b" names the file "a=b". Without one, find gives
    // npos and the substr below takes the whole argument.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* const row = FindOption(table, name);
    if (!row) {
      result.errors.push_back(arg.starts_with("-") ? "unknown option " + name
                                                   : "unexpected argument '" + arg + "'");
      // What follows may be its value or an option of its own: no telling,
      // so nothing after it is read, nor checked with what it goes with.
      return result;
    }
    // Entered before the value is looked at, so "--autoplay=1 --levels 3" reports the unwanted
    // value alone and does not go on to say that --autoplay is missing.
    given.insert(row->name);
    const size_t count = ValueCount(row->value);
    if (count == 0) {
      if (equals != std::string::npos)
        result.errors.push_back(name + " takes no value");
      else
        row->read(options, {});
      continue;
    }
    // The first value may follow '='; the others are the next arguments.
    std::vector<std::string> values;
    // "--prove-levels=3 5" thus gives the values 3 and 5. Arguments taken as values are not looked
    // at first: in "--frames --headless" the second becomes the value of --frames, whose reader
    // refuses it. Advancing `i` keeps them from being parsed again as options.
    if (equals != std::string::npos) values.push_back(arg.substr(equals + 1));
    while (values.size() < count && i + 1 < args.size()) values.push_back(args[++i]);
    // Catches values that ran out at the end of the arguments as well as empty ones, as in
    // "--frames=". Readers can therefore index their values without checks of their own.
    if (values.size() < count ||
        std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); })) {
      result.errors.push_back(name + (count == 1 ? " needs a value"
                                                 : " needs " + std::to_string(count) + " values, " +
                                                       std::string(row->value)));
      continue;
    }
    // The reader's words complete the sentence: "--frames wants a whole number of frames, 0 or
    // more". `name` is the spelling the user typed.
    const std::string wants = row->read(options, values);
    if (!wants.empty()) result.errors.push_back(name + " wants " + wants);
  }
  // Waits until all arguments are read, so that "--levels 3 --autoplay" is as good as the other
  // order.
  for (const OptionRow& row : table)
    if (!row.goesWith.empty() && given.contains(row.name) && !given.contains(row.goesWith))
      result.errors.push_back(std::string(row.name) + " goes with " + std::string(row.goesWith));
  // Set only when the reader took both numbers, so a bad range reports its own error and skips
  // this part.
  if (options.proveLevels) {
    // --fail-every and --chaos need no entry here: without --autoplay the loop above refuses them,
    // and with it this loop refuses the --autoplay. It asks `given`, which holds what the user
    // typed, not the options about to be set.
    for (const char* own : {"--autoplay", "--input"})
      if (given.contains(own))
        result.errors.push_back(std::string("--prove-levels plays by itself: it goes with no ") +
                                own);
    // It is an autoplay of two plays a level, headless.
    options.autoplay = true;
    options.headless = true;
    // Both ends count, and each level is played wrong and then right: levels 3 to 5 make 2 * (5 -
    // 3 + 1) = 6 plays.
    options.levels = 2 * (options.proveLevels->second - options.proveLevels->first + 1);
  }
  return result;
}

// Leaves out each row's `more`, which only the page prints.
std::string UsageText() {
  std::string text = R"(usage: suntan [options]

Plays the game. Without a display (or with --headless) it plays headless: a
fixed time step, pointer input from a script, and a per-frame trace. Options
take their value as the next argument or after '=' (--frames=60).
)";
  // The column where the help texts start and where their further lines are indented.
  constexpr size_t kColumn = 23;
  for (const OptionGroup group : kGroups) {
    text += "\n" + std::string(GroupTitle(group)) + ":\n";
    for (const OptionRow& row : OptionTable()) {
      if (row.group != group) continue;
      std::string line = "  " + Spelling(row);
      // "  --frames N" is 12 characters long and gets 11 spaces to reach column 23. A spelling
      // that would leave less than two spaces, such as "  --screenshot-texts FILE" with 25, gets
      // two and its help starts further right. Wrap is told the true start, so the first line
      // still breaks in time.
      line += line.size() + 1 < kColumn ? std::string(kColumn - line.size(), ' ') : "  ";
      text += line;
      Wrap(text, line.size(), HelpOf(row), kColumn);
    }
  }
  text += R"(
With no --headless and a display, the game opens in a window: the left mouse
button is the finger, Esc pauses the game, F12 saves a screenshot; closing the window quits.

Exit status:
)";
  for (const ExitStatusRow& row : ExitStatusTable()) {
    // The length of this prefix serves as start and indent alike, so further lines stand under the
    // first word of the text.
    const std::string line = "  " + std::to_string(row.status) + "  ";
    text += line;
    Wrap(text, line.size(), row.help, line.size());
  }
  return text;
}

// Makes one table per group and a last one for the exit statuses. Row texts go into the cells
// unescaped, so a '|' in a help text would end its cell early.
std::string OptionsMarkdown() {
  std::string text;
  for (const OptionGroup group : kGroups) {
    text += "### " + std::string(GroupTitle(group)) + "\n\n| option | meaning |\n|---|---|\n";
    for (const OptionRow& row : OptionTable()) {
      if (row.group != group) continue;
      // The backquotes enclose name and placeholder together, and an alias gets a pair of its own:
      // `--help`, `-h`.
      std::string spelling = "`" + Spelling(row) + "`";
      if (!row.alias.empty()) spelling += ", `" + std::string(row.alias) + "`";
      text += "| " + spelling + " | " + PageText(HelpOf(row), row.more) + " |\n";
    }
    // The blank line ends the table before the next heading.
    text += '\n';
  }
  text += "### Exit status\n\n| status | when |\n|---|---|\n";
  for (const ExitStatusRow& row : ExitStatusTable())
    text += "| " + std::to_string(row.status) + " | " + PageText(row.help, row.more) + " |\n";
  return text;
}

}  // namespace suntan
