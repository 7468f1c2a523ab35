/*
 * Checks how arguments become options, error messages and exit statuses. Some tests call
 * ParseCommandLine and compare its options or its list of errors; others call RunSuntan inside the
 * test process, with hooks that send its output to string streams, and check the status and the
 * printed text. Mistakes that need more than the option table, such as an unreadable input file or
 * an unknown component type, are tested through RunSuntan with the sample content and the test
 * types registered. The help text and the options page are compared with the same table that
 * drives the parsing. Input scripts are also parsed directly, for the order of events and the
 * wording of errors.
 */
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/app.h"
#include "app/input_script.h"
#include "app_test_types.h"
#include "platform/core/log.h"

namespace suntan::testing {
namespace {

using ::testing::HasSubstr;

const std::string kSample = std::string(SUNTAN_TEST_DATA) + "/sample/content";

// The newline at the end adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CommandLineTest, ReadsEveryOptionInBothSpellings) {
  // Mixes "--name value" with "--name=value" on one line, and gives --watch once in each form,
  // since that option adds to a list instead of replacing the earlier value.
  const CommandLine line =
      ParseCommandLine({"--headless", "--frames=5", "--dt", "0.02", "--screen", "320x480",
                        "--input", "in.json", "--trace=t.jsonl", "--watch", "A.b", "--watch=C.d",
                        "--save-dir", "save", "--content", "c", "--validate"});
  ASSERT_EQ(line.errors, std::vector<std::string>());
  const AppOptions& o = line.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.validate);
  EXPECT_EQ(o.frames, 5);
  // An exact comparison: it holds for the double nearest to 0.02, but would fail if the step were
  // narrowed to a float on the way.
  EXPECT_EQ(o.dt, 0.02);
  EXPECT_EQ(o.screenWidth, 320);
  EXPECT_EQ(o.screenHeight, 480);
  EXPECT_EQ(o.inputFile, "in.json");
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_EQ(o.watches, (std::vector<std::string>{"A.b", "C.d"}));
  EXPECT_EQ(o.saveDir, "save");
  EXPECT_EQ(o.contentDir, "c");

  // The proof plays headless by itself, each level twice: laid wrong, then right.
  const CommandLine prove = ParseCommandLine({"--prove-levels", "25", "524"});
  ASSERT_EQ(prove.errors, std::vector<std::string>());
  EXPECT_EQ(prove.options.proveLevels, std::make_pair(25, 524));
  EXPECT_TRUE(prove.options.headless);
  EXPECT_TRUE(prove.options.autoplay);
  // Both ends count: 25 to 524 is 500 levels, and two plays of each make 1000.
  EXPECT_EQ(prove.options.levels, 1000);
}

TEST(CommandLineTest, UsageErrorsExitWithStatusTwoAndSayWhy) {
  // The messages may be only the beginning of the real ones, as they are looked for as substrings;
  // the next test compares whole lists.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames wants a whole number of frames, 0 or more"},
      {{"--frames", "ten"}, "--frames wants a whole number"},
      {{"--dt", "0"}, "--dt wants a time step in seconds, above 0 and at most 1"},
      {{"--dt=nan"}, "--dt wants a time step"},
      {{"--screen", "540by960"}, "--screen wants WIDTHxHEIGHT in pixels"},
      {{"--screen", "0x960"}, "--screen wants WIDTHxHEIGHT"},
      {{"--watch", "NoDot"}, "--watch wants Type.field"},
      {{"--watch", "Type."}, "--watch wants Type.field"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--trace="}, "--trace needs a value"},
      {{"--autoplay", "--levels", "0"}, "--levels wants a number of levels, 1 or more"},
      {{"--autoplay", "--fail-every", "x"}, "--fail-every wants a whole number of levels"},
      {{"--autoplay", "--chaos", "-3"}, "--chaos wants a seed"},
      {{"--fail-every", "2"}, "--fail-every goes with --autoplay"},
      {{"--draw-every-frame"}, "--draw-every-frame goes with --screenshot"},
      {{"--frames-per-draw", "0"}, "--frames-per-draw wants a number of frames from 1 to 1000"},
      {{"--autoplay=yes"}, "--autoplay takes no value"},
      {{"--prove-levels", "25"}, "--prove-levels needs 2 values, FROM TO"},
      {{"--prove-levels", "30", "25"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels", "0", "5"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels", "25", "x"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels", "25", "30", "--autoplay"}, "--prove-levels plays by itself"},
      {{"--prove-levels", "25", "30", "--fail-every", "2"}, "--fail-every goes with --autoplay"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    // The hooks hold plain pointers to the streams, so the streams must outlive the call to
    // RunSuntan.
    AppHooks hooks;
    hooks.out = &out;
    hooks.err = &err;
    EXPECT_EQ(RunSuntan(c.args, hooks), kExitUsage) << c.args[0];
    EXPECT_THAT(err.str(), HasSubstr("suntan: " + std::string(c.message))) << c.args[0];
    EXPECT_THAT(err.str(), HasSubstr("Try 'suntan --help'."));
  }
}

// Each line either reads cleanly or is refused with every one of its errors,
// in the order found: bad values as they come, then each option given
// without the one it goes with.
TEST(CommandLineTest, OptionsWithoutTheOneTheyGoWithAreRefusedAndEveryErrorIsReported) {
  using Args = std::vector<std::string>;
  using Errors = std::vector<std::string>;
  // Errors are compared whole and in order. A bad value still counts as the option being given:
  // "--levels 0" is reported both for its value and for the lack of --autoplay. Errors of the
  // "goes with" kind need not follow the typed order: --screenshot-texts comes last in its line of
  // three options, yet is reported first.
  const struct {
    Args args;
    Errors errors;  // none: accepted
  } cases[] = {
      {{"--autoplay", "--levels", "3", "--fail-every=7", "--chaos", "1", "--report-memory"}, {}},
      {{"--report-memory", "--levels=2", "--autoplay"}, {}},
      {{"--screenshot", "s.png", "--screenshot-texts", "t.json", "--draw-every-frame"}, {}},
      {{"--screenshot-texts", "t.json", "--screenshot=s.png"}, {}},
      {{"-h"}, {}},
      {{"--help-markdown"}, {}},
      {{"--frames-per-draw", "60", "--dt", "0.5"}, {}},
      {{"--levels", "3"}, {"--levels goes with --autoplay"}},
      {{"--report-memory"}, {"--report-memory goes with --autoplay"}},
      {{"--chaos", "1"}, {"--chaos goes with --autoplay"}},
      {{"--screenshot-texts", "t.json"}, {"--screenshot-texts goes with --screenshot"}},
      {{"--draw-every-frame", "--autoplay"}, {"--draw-every-frame goes with --screenshot"}},
      {{"--fail-every", "2", "--chaos", "1", "--screenshot-texts=t.json"},
       {"--screenshot-texts goes with --screenshot", "--fail-every goes with --autoplay",
        "--chaos goes with --autoplay"}},
      {{"--levels", "0"},
       {"--levels wants a number of levels, 1 or more", "--levels goes with --autoplay"}},
      {{"--frames", "x", "--dt", "0", "--headless=1"},
       {"--frames wants a whole number of frames, 0 or more",
        "--dt wants a time step in seconds, above 0 and at most 1", "--headless takes no value"}},
      {{"--report-memory", "--trace="},
       {"--trace needs a value", "--report-memory goes with --autoplay"}},
      // After an unknown option nothing is read: the rest may be its value.
      {{"--levels", "2", "--bogus", "--autoplay"}, {"unknown option --bogus"}},
      {{"--frames", "x", "stray", "--frames", "y"},
       {"--frames wants a whole number of frames, 0 or more", "unexpected argument 'stray'"}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    EXPECT_EQ(ParseCommandLine(c.args).errors, c.errors) << line;
    // Accepted lines stop here, since RunSuntan would go on to carry them out, with autoplay or
    // screenshots.
    if (c.errors.empty()) continue;
    std::ostringstream out, err;
    AppHooks hooks;
    hooks.out = &out;
    hooks.err = &err;
    EXPECT_EQ(RunSuntan(c.args, hooks), kExitUsage) << line;
    // The complete error output: one "suntan: " line for each error in the same order, then a
    // single hint, however many errors there are.
    std::string printed;
    for (const std::string& error : c.errors) printed += "suntan: " + error + "\n";
    EXPECT_EQ(err.str(), printed + "Try 'suntan --help'.\n") << line;
    EXPECT_EQ(out.str(), "") << line;
  }
}

// A row's placeholder words are the arguments it takes, so an option of two
// values is one row like any other.
TEST(CommandLineTest, AnOptionTakesOneArgumentPerWordOfItsValue) {
  // Filled by the reader of --range below, so that a case can tell which values reached it, or
  // that it was not called.
  std::vector<std::string> read;
  // Handed to ParseCommandLine in place of the real table, so only these two options exist; even
  // --frames is unknown here.
  const std::vector<OptionRow> table = {
      {.name = "--range",
       .value = "FROM TO",
       .help = "a range",
       .goesWith = "--go",
       .read = [&read](AppOptions&, const std::vector<std::string>& values) -> std::string {
         // Stored before the check, so refused values are seen too: "5 3" is an error and still
         // appears in read. The comparison is between texts, which orders the single digits used
         // here correctly. The returned text becomes the end of the message, as in "--range wants
         // FROM at most TO".
         read = values;
         return values[0] <= values[1] ? "" : "FROM at most TO";
       }},
      {.name = "--go",
       .help = "go",
       .read =
           [](AppOptions& o, const std::vector<std::string>&) {
             // This row has no value text, so the option takes no argument and "--go=1" is
             // refused.
             o.autoplay = true;
             return std::string();
           }},
  };
  using Args = std::vector<std::string>;
  using Errors = std::vector<std::string>;
  // With "--range=3 5" the first value comes from behind the equals sign and the second from the
  // next argument. When a value is missing the reader is not called at all, so read stays empty;
  // when only --go is missing the values have been read already, and the error comes on top.
  const struct {
    Args args;
    Errors errors;
    Args read;
  } cases[] = {
      {{"--go", "--range", "3", "5"}, {}, {"3", "5"}},
      {{"--range=3", "5", "--go"}, {}, {"3", "5"}},
      {{"--go", "--range", "5", "3"}, {"--range wants FROM at most TO"}, {"5", "3"}},
      {{"--go", "--range", "3"}, {"--range needs 2 values, FROM TO"}, {}},
      {{"--go", "--range=", "3"}, {"--range needs 2 values, FROM TO"}, {}},
      {{"--range", "3", "5"}, {"--range goes with --go"}, {"3", "5"}},
      {{"--go=1", "--range", "3", "5", "--frames"},
       {"--go takes no value", "unknown option --frames"},
       {"3", "5"}},
  };
  for (const auto& c : cases) {
    // The cases share this vector. Without the reset, a case whose reader is not called would show
    // the values of the case before it.
    read.clear();
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    EXPECT_EQ(ParseCommandLine(c.args, table).errors, c.errors) << line;
    EXPECT_EQ(read, c.read) << line;
  }
}

// --help and docs/options.md are both made from the option table; the page
// must be written again (tools/options-doc.sh) whenever the table changes.
TEST(CommandLineTest, HelpAndTheOptionsPageShowEveryRowOfTheTable) {
  std::ostringstream help, markdown, err;
  AppHooks hooks;
  hooks.out = &help;
  hooks.err = &err;
  ASSERT_EQ(RunSuntan({"--help"}, hooks), kExitOk);
  // A second stream keeps the two outputs apart, so the markdown can be compared whole.
  hooks.out = &markdown;
  ASSERT_EQ(RunSuntan({"--help-markdown"}, hooks), kExitOk);
  EXPECT_EQ(markdown.str(), OptionsMarkdown());

  // Grouped, in this order, each option under its own group's heading.
  const std::string text = help.str();
  // The positions of the headings, searched with a newline on both sides so that the same word
  // inside a help text does not count.
  std::vector<size_t> headings;
  for (const char* group : {"\nPlay:\n", "\nOutput:\n", "\nContent tools:\n", "\nAutoplay:\n",
                            "\nDiagnostics:\n", "\nExit status:\n"})
    headings.push_back(text.find(group));
  // A missing heading gives npos, the largest size_t. Among found ones it breaks the order, as in
  // 10, npos, 50, and at the end the check of the last entry catches it.
  EXPECT_TRUE(std::is_sorted(headings.begin(), headings.end()) &&
              headings.front() != std::string::npos && headings.back() != std::string::npos)
      << text;
  for (const OptionRow& row : OptionTable()) {
    std::string spelling = "\n  " + std::string(row.name);
    if (!row.value.empty()) spelling += " " + std::string(row.value);
    // The added space ends the match at a whole word: a row named --help cannot be found at
    // --help-markdown.
    const size_t at = text.find(spelling + " ");
    ASSERT_NE(at, std::string::npos) << row.name;
    // The group's enum value is used as an index, so the enum must keep the order of the headings
    // above. Group 0 has to lie between headings 0 and 1; the exit status heading is there to
    // close the last group, Diagnostics.
    const size_t group = static_cast<size_t>(row.group);
    EXPECT_TRUE(at > headings[group] && at < headings[group + 1]) << row.name;
    if (!row.goesWith.empty()) {
      EXPECT_THAT(text.substr(at, 200), HasSubstr("with " + std::string(row.goesWith) + ": "));
    }
  }
  for (const ExitStatusRow& row : ExitStatusTable())
    EXPECT_THAT(text.substr(headings.back()),
                HasSubstr("\n  " + std::to_string(row.status) + "  "));
  // Pins the last row, so a status added behind it has to be entered here as well.
  EXPECT_EQ(ExitStatusTable().back().status, kExitRecordNotWritten);
  // size() counts bytes, so a character outside ASCII takes more than one of the 100.
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 100u) << line;

  std::ifstream file(std::string(SUNTAN_SOURCE_DIR) + "/docs/options.md");
  ASSERT_TRUE(file) << "docs/options.md is missing";
  // The empty braces become a default iterator, which marks the end of the stream, so the whole
  // file is read.
  const std::string page((std::istreambuf_iterator<char>(file)), {});
  const std::string begin = "<!-- options: begin -->\n", end = "<!-- options: end -->";
  const size_t from = page.find(begin), to = page.find(end);
  // Must hold before the cut below: a marker that is not found is npos, and the length computed
  // from it would be meaningless.
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
  // The begin marker is 24 characters long with its newline. If it stood at 100 and the end marker
  // at 500, the compared part would start at 124 and be 376 characters long. The page keeps a
  // blank line before the generated text, hence the extra newline.
  EXPECT_EQ(page.substr(from + begin.size(), to - from - begin.size()), "\n" + OptionsMarkdown())
      << "docs/options.md differs from the option table: run tools/options-doc.sh";
}

// The names are written out on purpose: the test above walks the table, so it would not notice a
// row that vanished from it.
TEST(CommandLineTest, HelpNamesEveryOption) {
  std::ostringstream out, err;
  AppHooks hooks;
  hooks.out = &out;
  hooks.err = &err;
  EXPECT_EQ(RunSuntan({"--help"}, hooks), kExitOk);
  for (const char* option :
       {"--headless",      "--frames",         "--dt",           "--screen",
        "--input",         "--trace",          "--watch",        "--save-dir",
        "--content",       "--validate",       "--autoplay",     "--levels",
        "--fail-every",    "--chaos",          "--record",       "--watch-object",
        "--report-memory", "--content-budget", "--prove-levels", "--help"})
    EXPECT_THAT(out.str(), HasSubstr(option));
}

TEST(InputScriptTest, EventsAreSortedAndAPositionHoldsUntilTheNextOne) {
  std::vector<PointerEvent> events;
  // The events are listed out of order, and the "up" of frame 9 has no position. It must take that
  // of frame 5, the event before it in time, though it stands first in the text; so positions have
  // to be filled in after sorting.
  ASSERT_EQ(ParseInputScript(R"([{"frame": 9, "pointer": "up"},
                                 {"frame": 2, "pointer": "down", "x": 10, "y": 20.5},
                                 {"frame": 5, "pointer": "move", "x": 30, "y": 40}])",
                             events),
            "");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].frame, 2);
  EXPECT_EQ(events[0].action, PointerAction::Down);
  EXPECT_TRUE(Approximately(events[0].position, Vec2(10, 20.5f)));
  EXPECT_EQ(events[1].action, PointerAction::Move);
  EXPECT_EQ(events[2].action, PointerAction::Up);
  EXPECT_TRUE(Approximately(events[2].position, Vec2(30, 40)));
}

TEST(InputScriptTest, MistakesNameTheEvent) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"frame": 1})", "expected a list of pointer events, got an object"},
      {R"([{"frame": 1, "pointer": "tap"}])",
       "event 0: \"pointer\" must be \"down\", \"move\" or \"up\""},
      {R"([{"frame": 1, "pointer": "up"}, {"frame": 0, "pointer": "down"}])",
       "event 1: \"frame\" must be a frame number, 1 or more"},
      {R"([{"frame": 1, "pointer": "down", "x": 3}])",
       "event 0: give both \"x\" and \"y\", or neither to keep the position"},
      {R"([{"frame": 1, "pointer": "down", "x": "3", "y": 4}])",
       "event 0: \"x\" and \"y\" must be numbers (pixels)"},
      {R"([{"frame": 1, "pointer": "down", "button": 1}])",
       "event 0: unknown key 'button' (an event has frame, pointer, x, y)"},
      {R"([3])", "event 0: expected an object {\"frame\": ..., \"pointer\": ...}, got an integer"},
      {"[\n  {\"frame\": 1,, }\n]", "line 2, column 15: malformed JSON: "},
  };
  for (const auto& c : cases) {
    std::vector<PointerEvent> events;
    EXPECT_THAT(ParseInputScript(c.text, events), HasSubstr(c.error)) << c.text;
  }
}

TEST(CommandLineTest, BadInputFilesAndWatchesAreUsageErrors) {
  // A setting of the whole process: nothing in these tests turns it back on, so the echo stays off
  // for the tests that run later.
  Log::SetEchoToStderr(false);
  // Valid JSON with an object at the top, so it passes the parser and is refused for its shape.
  const std::string badInput = std::string(SUNTAN_TEST_DATA) + "/sample/content/game.json";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--input", badInput},
       "suntan: --input " + badInput + ": expected a list of pointer events, got an object"},
      {{"--input", "/nonexistent/input.json"},
       "suntan: --input /nonexistent/input.json: cannot open"},
      {{"--watch", "Nope.x"}, "suntan: --watch Nope.x: there is no component type 'Nope'"},
      {{"--watch", "TestMarker.colour"},
       "suntan: --watch TestMarker.colour: TestMarker has no field 'colour' (its fields: target, "
       "material, weight)"},
      {{"--input", std::string(SUNTAN_TEST_DATA)},
       "suntan: --input " + std::string(SUNTAN_TEST_DATA) + ": is a directory, not a file"},
      {{"--watch", "TestMarker.weight[x]"},
       "suntan: --watch TestMarker.weight[x]: an element is written [N], N a whole number"},
      {{"--watch", "Some/Object:TestMarker.colour.length"},
       "suntan: --watch Some/Object:TestMarker.colour.length: TestMarker has no field 'colour'"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    AppHooks hooks;
    // Makes TestMarker known, so that those watches get as far as the check of the field or the
    // element, while Nope stays an unknown type.
    hooks.registerTypes = RegisterAppTestTypes;
    hooks.out = &out;
    hooks.err = &err;
    // The common part comes first and each case is added to it. One headless frame keeps the run
    // short should a mistake go unnoticed.
    std::vector<std::string> args = {"--headless", "--frames", "1", "--content", kSample};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunSuntan(args, hooks), kExitUsage) << c.message;
    EXPECT_THAT(err.str(), HasSubstr(c.message));
  }
}

TEST(CommandLineTest, ATraceThatCannotBeWrittenHasItsOwnExitStatus) {
  Log::SetEchoToStderr(false);
  // Two different failures with the same status and wording: the first path cannot be opened at
  // all, while the second fails only once data is written. Buffered output can hide that until a
  // flush, so the result of the opening alone is not enough.
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"/nonexistent/folder/trace.jsonl",
       "suntan: --trace /nonexistent/folder/trace.jsonl: cannot write the file"},
      // A full disk: the file opens, and every write fails.
      {"/dev/full", "suntan: --trace /dev/full: cannot write the file"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    AppHooks hooks;
    hooks.registerTypes = RegisterAppTestTypes;
    hooks.out = &out;
    hooks.err = &err;
    EXPECT_EQ(RunSuntan({"--headless", "--frames", "300", "--content", kSample, "--trace", c.file},
                        hooks),
              kExitTraceNotWritten)
        << c.file;
    EXPECT_THAT(err.str(), HasSubstr(c.message));
  }
}

TEST(CommandLineTest, AMissingContentFolderIsAContentError) {
  std::ostringstream out, err;
  AppHooks hooks;
  hooks.out = &out;
  hooks.err = &err;
  // The folder is named on the command line, yet the status is that of bad content, not of bad
  // usage, because the option itself is well formed.
  EXPECT_EQ(RunSuntan({"--validate", "--content", "/nonexistent/content"}, hooks), kExitContent);
  EXPECT_THAT(err.str(), HasSubstr("content folder '/nonexistent/content' has no game.json"));
}

}  // namespace
}  // namespace suntan::testing
