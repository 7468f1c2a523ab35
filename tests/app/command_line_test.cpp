#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "app/input_script.h"
#include "app_test_types.h"
#include "platform/core/log.h"

namespace suntan::testing {
namespace {

using ::testing::HasSubstr;

const std::string kSample = std::string(SUNTAN_TEST_DATA) + "/sample/content";

TEST(CommandLineTest, ReadsEveryOptionInBothSpellings) {
  const CommandLine line =
      ParseCommandLine({"--headless", "--frames=5", "--dt", "0.02", "--screen", "320x480",
                        "--input", "in.json", "--trace=t.jsonl", "--watch", "A.b", "--watch=C.d",
                        "--save-dir", "save", "--content", "c", "--validate"});
  ASSERT_EQ(line.error, "");
  const AppOptions& o = line.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.validate);
  EXPECT_EQ(o.frames, 5);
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
  ASSERT_EQ(prove.error, "");
  EXPECT_EQ(prove.options.proveLevels, std::make_pair(25, 524));
  EXPECT_TRUE(prove.options.headless);
  EXPECT_TRUE(prove.options.autoplay);
  EXPECT_EQ(prove.options.levels, 1000);
}

TEST(CommandLineTest, UsageErrorsExitWithStatusTwoAndSayWhy) {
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
      {{"--fail-every", "2"}, "--fail-every and --chaos go with --autoplay"},
      {{"--draw-every-frame"}, "--draw-every-frame goes with --screenshot"},
      {{"--frames-per-draw", "0"}, "--frames-per-draw wants a number of frames from 1 to 1000"},
      {{"--autoplay=yes"}, "--autoplay takes no value"},
      {{"--prove-levels", "25"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels", "30", "25"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels", "0", "5"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels=25", "30"}, "--prove-levels wants two level numbers"},
      {{"--prove-levels", "25", "30", "--autoplay"}, "--prove-levels plays by itself"},
      {{"--prove-levels", "25", "30", "--fail-every", "2"}, "--prove-levels plays by itself"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    AppHooks hooks;
    hooks.out = &out;
    hooks.err = &err;
    EXPECT_EQ(RunSuntan(c.args, hooks), kExitUsage) << c.args[0];
    EXPECT_THAT(err.str(), HasSubstr("suntan: " + std::string(c.message))) << c.args[0];
    EXPECT_THAT(err.str(), HasSubstr("Try 'suntan --help'."));
  }
}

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
  Log::SetEchoToStderr(false);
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
    hooks.registerTypes = RegisterAppTestTypes;
    hooks.out = &out;
    hooks.err = &err;
    std::vector<std::string> args = {"--headless", "--frames", "1", "--content", kSample};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunSuntan(args, hooks), kExitUsage) << c.message;
    EXPECT_THAT(err.str(), HasSubstr(c.message));
  }
}

TEST(CommandLineTest, ATraceThatCannotBeWrittenHasItsOwnExitStatus) {
  Log::SetEchoToStderr(false);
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
  EXPECT_EQ(RunSuntan({"--validate", "--content", "/nonexistent/content"}, hooks), kExitContent);
  EXPECT_THAT(err.str(), HasSubstr("content folder '/nonexistent/content' has no game.json"));
}

}  // namespace
}  // namespace suntan::testing
