// Runs the built programs: `suntan` itself and `suntan_test_app`, the same
// program with a few test-only component types.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/game_checks.h"
#include "app/stencil_bake.h"
#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/content/stb_image_decode.h"
#include "platform/content/temp_content.h"

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// The trace test pins frame numbers, coordinates and field values that come from these two
// together, so a change to the sample content or to its input script has to be matched by the
// expectations there.
const std::string kSampleContent = std::string(SUNTAN_TEST_DATA) + "/sample/content";
const std::string kSampleInput = std::string(SUNTAN_TEST_DATA) + "/sample/input.json";

// `status` holds an exit code only when `exited` is true. Otherwise it stays -1, which equals none
// of the codes the tests expect, so a run that did not end normally fails even where only `status`
// is checked.
struct ProgramRun {
  bool exited = false;
  int status = -1;
  std::string out;
  std::string err;
};

// Makes one shell word of any text. Inside single quotes the shell leaves every character alone
// except the quote itself, so each quote closes the string, adds an escaped quote and opens the
// string again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Binary mode keeps the bytes as they are, which the PNG and byte-for-byte comparisons need. A
// file that cannot be opened reads as an empty string and raises no error, so callers that depend
// on the contents check for that themselves.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program with its output in files under `scratch`.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& scratch) {
  // The command goes through the shell, so the program and every argument are quoted one by one.
  // Paths with spaces and arguments such as 100x200 arrive as single, unchanged words.
  std::string command = Quote(program);
  for (const std::string& arg : args) command += " " + Quote(arg);
  const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  // Only the redirections stay outside the quotes, since the shell has to act on them. Input comes
  // from /dev/null, so a program that reads it sees the end at once instead of waiting on the
  // terminal of whoever runs the tests.
  command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  // `system` gives -1 when no child could be started, and that value is not a wait status, so it
  // is ruled out before the macros look at it. WEXITSTATUS has a meaning only after WIFEXITED said
  // yes.
  run.exited = raw != -1 && WIFEXITED(raw);
  run.status = run.exited ? WEXITSTATUS(raw) : -1;
  // Both files are read before returning because the next run with the same `scratch` truncates
  // them. For the same reason two runs must not share a scratch folder at the same time.
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// Expects one complete JSON value on each line. A malformed or blank line makes `parse` throw,
// which fails the test, while a missing file gives an empty list, so callers check the number of
// lines first.
std::vector<json> ReadTrace(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// One content mistake and the message it must produce. `expected` is matched as a part of the
// error output, so it may stop before wording that comes from elsewhere, such as the JSON parser's
// detail. `files` maps paths relative to the content folder to their text, for mistakes that need
// more than the scene.
struct BrokenProgramCase {
  const char* name;
  std::string scene;  // the text of scenes/main.json
  std::string expected;
  std::map<std::string, std::string> files = {};
};

// The argument is the text of the whole list, brackets included. It is pasted in unchecked, so a
// slip in it shows up as a malformed scene and not as the mistake a case is about.
std::string Objects(const std::string& objects) {
  return R"({"objects": )" + objects + "}";
}

std::vector<BrokenProgramCase> BrokenProgramCases() {
  const std::string at = "content/scenes/main.json: ";
  // Each case holds exactly one mistake, because the test also checks that one error is counted.
  // The outside.json case really writes that file, so the refusal is about the path and not about
  // a missing asset. In the malformed case the position 2:19 is the opening quote of "tag": two
  // spaces, then {"name": "Root" and a space fill columns 1 to 18 of the second line, and a comma
  // was due next.
  return {
      {"unknown type", Objects(R"([{"name": "Root", "components": [{"type": "Nope"}]}])"),
       at + "Root: unknown component type 'Nope'"},
      {"unknown field",
       Objects(
           R"([{"name": "Root", "components": [{"type": "TestPointerProbe", "fields": {"pressez": 1}}]}])"),
       at + "Root: TestPointerProbe.pressez: unknown field (did you mean 'presses'?)"},
      {"wrong value type",
       Objects(
           R"([{"name": "Root", "components": [{"type": "TestPointerProbe", "fields": {"presses": "x"}}]}])"),
       at + "Root: TestPointerProbe.presses: expected an integer, got a string"},
      {"dangling reference",
       Objects(
           R"([{"name": "Root", "components": [{"type": "TestMarker", "fields": {"target": "Root/Nope"}}]}])"),
       at + "Root: TestMarker.target: reference 'Root/Nope' resolves to nothing"},
      {"missing asset",
       Objects(
           R"([{"name": "Root", "components": [{"type": "TestMarker", "fields": {"material": "materials/none.json"}}]}])"),
       at + "Root: TestMarker.material: missing asset 'materials/none.json'"},
      {"asset path out of the content folder",
       Objects(
           R"([{"name": "Root", "components": [{"type": "TestMarker", "fields": {"material": "../outside.json"}}]}])"),
       at + "Root: TestMarker.material: asset path '../outside.json' leaves the content folder",
       {{"../outside.json", R"({"color": [1, 1, 1]})"}}},
      {"malformed JSON", "{\"objects\": [\n  {\"name\": \"Root\" \"tag\": \"x\"}]}",
       "content/scenes/main.json:2:19: malformed JSON: "},
  };
}

class ProgramTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for every test, so no output carries over between tests.
  // Broken content goes into a separate TempContent, which keeps captured output and save folders
  // away from the folder being validated.
  TempContent scratch;  // its folder() is a content folder, base() has room for output
};

TEST_F(ProgramTest, ValidateGivesEachContentMistakeItsMessageAndStatusThree) {
  for (const BrokenProgramCase& c : BrokenProgramCases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files left by one case cannot add errors to the next and
    // upset the count of one.
    TempContent content;
    content.WriteGame();
    content.Write("scenes/main.json", c.scene);
    for (const auto& [path, text] : c.files) content.Write(path, text);
    const ProgramRun run = RunProgram(
        SUNTAN_TEST_APP, {"--validate", "--content", content.folder().string()}, scratch.base());
    // An ASSERT leaves the whole test, cases still to come included, whereas the EXPECT lines
    // below let the loop go on and report every wrong message in one run.
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.expected));
    // The count shows that one mistake is reported once and sets off no follow-up errors.
    EXPECT_THAT(run.err, HasSubstr("suntan: 1 content error in " + content.folder().string()));
    // A run of the same content stops on it at once, before any frame.
    const ProgramRun played =
        RunProgram(SUNTAN_TEST_APP,
                   {"--headless", "--frames", "5", "--content", content.folder().string(),
                    "--save-dir", (scratch.base() / "save").string()},
                   scratch.base());
    // `exited` needs no check of its own here: a run that did not end normally has status -1 and
    // fails this line.
    EXPECT_EQ(played.status, 3) << played.err;
    EXPECT_THAT(played.err, HasSubstr(c.expected));
  }
}

TEST_F(ProgramTest, TheRealProgramRefusesBrokenContentTheSameWay) {
  // These scenes are read by the program without the test-only components, so they must not name
  // types such as TestMarker. That would give an unknown type error in place of the one expected.
  // Position 1:14 in the third case is the closing brace, which follows 13 characters of valid
  // JSON.
  const struct {
    std::string scene;
    std::string expected;
  } cases[] = {
      {Objects(R"([{"name": "Root", "components": [{"type": "NoSuchType"}]}])"),
       "content/scenes/main.json: Root: unknown component type 'NoSuchType'"},
      {Objects(R"([{"template": "../../etc/passwd"}])"),
       "content/scenes/main.json: template: template path '../../etc/passwd' leaves the content "
       "folder"},
      {"{\"objects\": [}", "content/scenes/main.json:1:14: malformed JSON: "},
      // A mesh whose packed vertex stream was cut short.
      {Objects(R"([{"name": "Root", "components": [{"type": "MeshRenderer", "fields": )"
               R"({"mesh": "meshes/cut.glb"}}]}])"),
       "Root: MeshRenderer.mesh: cannot load mesh 'meshes/cut.glb': buffer view 0 (compressed): "
       "the vertex stream ends inside a block"},
  };
  std::ifstream cutMesh(std::string(SUNTAN_TEST_DATA) + "/gltf/broken_packed_stream.glb",
                        std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named `cut` instead of building a string.
  const std::string cut((std::istreambuf_iterator<char>(cutMesh)),
                        std::istreambuf_iterator<char>());
  // Without this a lost test file would become an empty mesh, and the last case would fail with a
  // message that hides the cause.
  ASSERT_FALSE(cut.empty());
  for (const auto& c : cases) {
    TempContent content;
    content.WriteGame();
    content.Write("scenes/main.json", c.scene);
    // Written for every case to keep the loop uniform, though only the last scene refers to it.
    content.Write("meshes/cut.glb", cut);
    const ProgramRun run = RunProgram(
        SUNTAN_BINARY, {"--validate", "--content", content.folder().string()}, scratch.base());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.expected));
  }
}

TEST_F(ProgramTest, ValidateReportsEveryErrorAndPassesGoodContent) {
  TempContent content;
  // The four mistakes sit in different places on purpose: a listed scene with no file, two objects
  // of one scene, and a template that no scene uses. Seeing all of them shows that validation goes
  // on after an error and looks at templates by themselves.
  content.WriteGame(R"(["scenes/main.json", "scenes/missing.json"])");
  content.Write("scenes/main.json", Objects(R"([{"name": "A", "components": [{"type": "Nope"}]},
                                                {"name": "B", "positon": [0, 0, 0]}])"));
  content.Write("templates/broken.json", R"({"name": "T", "children": 5})");
  const ProgramRun run = RunProgram(
      SUNTAN_TEST_APP, {"--validate", "--content", content.folder().string()}, scratch.base());
  EXPECT_EQ(run.status, 3);
  EXPECT_THAT(run.err, HasSubstr("content/scenes/main.json: A: unknown component type 'Nope'"));
  EXPECT_THAT(run.err, HasSubstr("content/scenes/main.json: B: unknown key 'positon'"));
  EXPECT_THAT(run.err,
              HasSubstr("content/game.json: scenes[1]: missing scene file 'scenes/missing.json'"));
  EXPECT_THAT(run.err, HasSubstr("content/templates/broken.json: T: children: expected a list"));
  EXPECT_THAT(run.err, HasSubstr("suntan: 4 content errors in"));

  // The other half of the check: content without mistakes must end with status 0, so a validator
  // that refused everything would not pass.
  const ProgramRun good =
      RunProgram(SUNTAN_TEST_APP, {"--validate", "--content", kSampleContent}, scratch.base());
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_THAT(good.out, HasSubstr("suntan: content OK: 2 scenes, 1 template, 1 asset"));
}

TEST_F(ProgramTest, AHeadlessRunTracesWatchedFieldsLogsServicesAndLoads) {
  const fs::path trace = scratch.base() / "trace.jsonl";
  const fs::path save = scratch.base() / "save";
  const std::vector<std::string> args = {"--headless",
                                         "--frames",
                                         "30",
                                         "--content",
                                         kSampleContent,
                                         "--input",
                                         kSampleInput,
                                         "--trace",
                                         trace.string(),
                                         "--save-dir",
                                         save.string(),
                                         "--watch",
                                         "TestPointerProbe.presses",
                                         "--watch",
                                         "TestPointerProbe.lastPress",
                                         "--watch",
                                         "TestPointerProbe.held",
                                         "--watch",
                                         "TestPointerProbe.status",
                                         "--watch",
                                         "TestMarker.target",
                                         "--watch",
                                         "TestMarker.material",
                                         "--watch",
                                         "TestMarker.weight"};
  // No time step is given, so the default of 1/60 s applies and 30 frames make the 0.50 s expected
  // below.
  const ProgramRun run = RunProgram(SUNTAN_TEST_APP, args, scratch.base());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("suntan: ran 30 frames (0.50 s of game time)"));
  EXPECT_THAT(run.out, HasSubstr("now in scene 1 (scenes/game.json)"));

  const std::vector<json> lines = ReadTrace(trace);
  // Has to stop the test on a mismatch, since everything below indexes into the list by frame
  // number.
  ASSERT_EQ(lines.size(), 30u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["frame"], i + 1);
    EXPECT_NEAR(lines[i]["time"].get<double>(), (i + 1) / 60.0, 1e-6);
  }
  // Frames count from 1 and the list from 0, so at(10) reads lines[9]. The frame must lie between
  // 1 and 30. The result is const, and a const lookup never inserts a missing key, so every key
  // used below has to be in the trace.
  const auto at = [&](int frame) -> const json& { return lines[static_cast<size_t>(frame - 1)]; };

  // The boot scene's load comes with the first frame; the switch in frame 3.
  EXPECT_EQ(at(1)["load"], json::parse(R"([{"scene": 0, "file": "scenes/boot.json"}])"));
  EXPECT_EQ(at(1)["scene"], 0);
  // The boot scene is still current in frame 1, and a watched field with nothing to show is
  // written as null, not left out.
  EXPECT_TRUE(at(1)["watch"]["TestPointerProbe.presses"].is_null());
  EXPECT_EQ(at(3)["load"], json::parse(R"([{"scene": 1, "file": "scenes/game.json"}])"));
  EXPECT_EQ(at(3)["scene"], 1);
  // The scene loaded in frame 3 logs its start one frame later.
  EXPECT_EQ(at(4)["log"], json::parse(R"(["probe: start", "analytics: initialized"])"));

  EXPECT_EQ(at(9)["watch"]["TestPointerProbe.presses"], 0);
  EXPECT_EQ(at(9)["watch"]["TestPointerProbe.status"], "idle");
  // The counter, the position, the log and the analytics entry all change in the very frame of the
  // press, which pins that input is handled before the frame's trace line is written.
  EXPECT_EQ(at(10)["watch"]["TestPointerProbe.presses"], 1);
  EXPECT_EQ(at(10)["watch"]["TestPointerProbe.lastPress"], json::parse("[270, 480]"));
  EXPECT_EQ(at(10)["watch"]["TestPointerProbe.held"], true);
  EXPECT_EQ(at(10)["log"], json::parse(R"(["probe: press 270 480", "analytics: Start 1"])"));
  EXPECT_EQ(at(10)["analytics"], json::parse(R"([{"seq": 1, "status": "Start", "text": "1"}])"));
  EXPECT_EQ(at(13)["watch"]["TestPointerProbe.held"], true);
  EXPECT_EQ(at(14)["watch"]["TestPointerProbe.held"], false);
  EXPECT_EQ(at(14)["watch"]["TestPointerProbe.status"], "released");
  EXPECT_EQ(at(14)["log"], json::parse(R"(["probe: release"])"));
  // The stored count follows the release, not the press: `presses` is 1 from frame 10, but the
  // preference is written in frame 14. The second press shows the same order in frames 20 and 21.
  EXPECT_EQ(at(14)["prefs"], json::parse(R"([{"key": "presses", "int": 1}])"));
  EXPECT_EQ(at(20)["watch"]["TestPointerProbe.lastPress"], json::parse("[10, 20]"));
  EXPECT_EQ(at(21)["prefs"], json::parse(R"([{"key": "presses", "int": 2}])"));
  EXPECT_EQ(at(30)["watch"]["TestPointerProbe.presses"], 2);
  // References as object paths, assets as content paths, floats as the game holds them.
  EXPECT_EQ(at(30)["watch"]["TestMarker.target"], "Marker/Visual");
  EXPECT_EQ(at(30)["watch"]["TestMarker.material"], "materials/plain.json");
  // Compared as text because a number check would miss the point. The float 0.3 widened to double
  // would print as 0.30000001192092896, so only a writer that keeps float precision gives "0.3".
  EXPECT_EQ(at(30)["watch"]["TestMarker.weight"].dump(), "0.3");
  // Frames in which nothing happens must stay quiet, so an event that is repeated or carried into
  // the next line is caught.
  for (int frame : {15, 16, 25}) {
    EXPECT_TRUE(at(frame)["log"].empty()) << frame;
    EXPECT_TRUE(at(frame)["load"].empty()) << frame;
  }

  // The services wrote where they were told to.
  EXPECT_THAT(ReadFile(save / "prefs.json"), HasSubstr(R"("presses")"));
  // One line for each of the two presses.
  EXPECT_EQ(ReadTrace(save / "analytics.jsonl").size(), 2u);

  // The same run gives the same trace.
  const fs::path again = scratch.base() / "again.jsonl";
  std::vector<std::string> second = args;
  // Only the two output paths are swapped, and everything that shapes the run stays equal. Both
  // lookups rely on the path being in `args`, since a failed find would index past the end.
  second[std::find(second.begin(), second.end(), trace.string()) - second.begin()] = again.string();
  // A folder of its own, so the second run does not find the preferences the first one saved.
  second[std::find(second.begin(), second.end(), save.string()) - second.begin()] =
      (scratch.base() / "save2").string();
  ASSERT_EQ(RunProgram(SUNTAN_TEST_APP, second, scratch.base()).status, 0);
  // Compares every byte, so anything that varies between runs, such as a wall-clock time or an
  // output path, must stay out of the trace.
  EXPECT_EQ(ReadFile(again), ReadFile(trace));
}

TEST_F(ProgramTest, AScreenSizeAndTimeStepChangeWhatTheRunSees) {
  const fs::path trace = scratch.base() / "trace.jsonl";
  const ProgramRun run =
      RunProgram(SUNTAN_TEST_APP,
                 {"--headless", "--frames", "12", "--dt", "0.05", "--screen", "100x200",
                  "--content", kSampleContent, "--input", kSampleInput, "--trace", trace.string(),
                  "--save-dir", (scratch.base() / "save").string()},
                 scratch.base());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("ran 12 frames (0.60 s of game time)"));
  const std::vector<json> lines = ReadTrace(trace);
  ASSERT_EQ(lines.size(), 12u);
  // Twelve steps of 0.05 s make 0.6 s. The text is compared so that rounding error built up over
  // the steps, such as 0.6000000000000001, would fail.
  EXPECT_EQ(lines[11]["time"].dump(), "0.6");
}

TEST_F(ProgramTest, ASceneThatFailsToLoadMidRunStopsTheRunWithStatusThree) {
  TempContent content;
  content.WriteGame(R"(["scenes/boot.json", "scenes/main.json"])");
  // The first scene is sound and switches to scene 1 in frame 2. The broken reference is in that
  // second scene, so the error can only come up once the run is under way.
  content.Write("scenes/boot.json", Objects(R"([{"name": "Boot", "components": [
      {"type": "TestSceneSwitch", "fields": {"atFrame": 2, "scene": 1}}]}])"));
  content.Write("scenes/main.json", Objects(R"([{"name": "Root", "components": [
      {"type": "TestMarker", "fields": {"target": "Gone"}}]}])"));
  const fs::path trace = scratch.base() / "trace.jsonl";
  const ProgramRun run =
      RunProgram(SUNTAN_TEST_APP,
                 {"--headless", "--frames", "50", "--content", content.folder().string(), "--trace",
                  trace.string(), "--save-dir", (scratch.base() / "save").string()},
                 scratch.base());
  EXPECT_EQ(run.status, 3);
  EXPECT_THAT(run.err,
              HasSubstr("content/scenes/main.json: Root: TestMarker.target: reference 'Gone' "
                        "resolves to nothing"));
  EXPECT_THAT(run.err, HasSubstr("suntan: stopped on 1 content error"));
  const std::vector<json> lines = ReadTrace(trace);
  // Of the 50 frames asked for, two are traced: the frame whose load failed still gets its line,
  // marked as failed, and nothing runs after it.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["load"],
            json::parse(R"([{"scene": 1, "file": "scenes/main.json", "failed": true}])"));
  EXPECT_THAT(run.out, HasSubstr("ran 2 frames"));
}

TEST_F(ProgramTest, WithoutAWindowThePlainCommandPlaysHeadless) {
  // The --headless flag is left out on purpose, so the program has to choose that mode by itself.
  const ProgramRun run = RunProgram(SUNTAN_TEST_APP,
                                    {"--frames", "3", "--content", kSampleContent, "--save-dir",
                                     (scratch.base() / "save").string()},
                                    scratch.base());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("playing headless"));
  EXPECT_THAT(run.out, HasSubstr("ran 3 frames"));
  // The fallback is a notice on the error stream, not a failure, so its wording must not look like
  // one.
  EXPECT_THAT(run.err, Not(HasSubstr("error")));
}

// The boot scene starts scene 1; the level after maxLevel is loopStartLevel.
// Each of these played to an empty scene or one level for ever.
TEST_F(ProgramTest, ValidateRefusesALevelListTheGameCannotPlayThrough) {
  // Builds a game scene with the given number of levels, each an empty object, because these cases
  // turn on the length of the list and not on what a level holds. `canvasFields` is the JSON text
  // of an object, and "{}" leaves the component at its own defaults.
  const auto gameScene = [](int levels, const std::string& canvasFields) {
    json list = json::array();
    for (int i = 0; i < levels; ++i) list.push_back(json::object());
    return Objects(
        R"([{"name": "Creater", "components": [{"type": "LevelCreater", "fields": {"levels": )" +
        list.dump() +
        R"(}}]}, {"name": "Canvas", "components": [{"type": "CanvasController", "fields": )" +
        canvasFields + "}]}]");
  };
  // Levels count from 0, so a list of 24 ends at level 23: maxLevel 23 is accepted and 24 is
  // refused. A loop back to level 10 after maxLevel 5 is refused although both levels are in the
  // list of 12.
  const struct {
    const char* name;
    const char* scenes;
    std::string game;
    const char* expected;  // empty: no error
  } cases[] = {
      {"the shipped shape", R"(["scenes/boot.json", "scenes/game.json"])",
       gameScene(24, R"({"maxLevel": 23, "loopStartLevel": 4})"), ""},
      {"no game scene", R"(["scenes/boot.json"])", "",
       "content/game.json: scenes: the boot scene's GameStarter loads scene 1, and the list has 1"},
      {"no levels", R"(["scenes/boot.json", "scenes/game.json"])", gameScene(0, "{}"),
       "LevelCreater.levels: the game needs at least one level"},
      {"a loop that starts after its end", R"(["scenes/boot.json", "scenes/game.json"])",
       gameScene(12, R"({"maxLevel": 5, "loopStartLevel": 10})"),
       "the loop goes back to level 10, past maxLevel 5, so that level would repeat for ever"},
      {"maxLevel past the list", R"(["scenes/boot.json", "scenes/game.json"])",
       gameScene(24, R"({"maxLevel": 24, "loopStartLevel": 4})"),
       "CanvasController.maxLevel: the last level before the loop is not in the level list"},
      {"the defaults on a short list", R"(["scenes/boot.json", "scenes/game.json"])",
       gameScene(3, "{}"), "CanvasController.loopStartLevel: the level the loop goes back to"},
      {"a game scene without levels", R"(["scenes/boot.json", "scenes/game.json"])", Objects("[]"),
       "the game scene has no LevelCreater"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempContent content;
    content.WriteGame(c.scenes);
    content.Write("scenes/boot.json",
                  Objects(R"([{"name": "GameStarter", "components": [{"type": "GameStarter"}]}])"));
    // An empty text means the case has no game scene, so no file is written for it.
    if (!c.game.empty()) content.Write("scenes/game.json", c.game);
    Content loaded(content.folder());
    // Called directly, which gives each case its errors without starting a program. The run of the
    // real binary at the end shows that --validate includes this check.
    const std::string errors = ToString(CheckGameFlow(loaded));
    // An accepted case needs its own branch: every string contains the empty string, so the
    // substring check would pass whatever errors were reported.
    if (*c.expected == '\0') {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_THAT(errors, HasSubstr(c.expected));
    }
  }
  // And --validate says so.
  TempContent content;
  content.WriteGame(R"(["scenes/boot.json"])");
  content.Write("scenes/boot.json",
                Objects(R"([{"name": "GameStarter", "components": [{"type": "GameStarter"}]}])"));
  const ProgramRun run = RunProgram(
      SUNTAN_BINARY, {"--validate", "--content", content.folder().string()}, scratch.base());
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_THAT(run.err, HasSubstr("the game scene is missing"));
}

TEST_F(ProgramTest, ValidateCatchesAStaleStencilCountAndTheBakeMendsIt) {
  TempContent copy;
  // The folder is emptied first so that the copy holds the shipped content and nothing else. A
  // copy is needed because the bake writes into the folder it is given.
  fs::remove_all(copy.folder());
  fs::copy(std::string(SUNTAN_SOURCE_DIR) + "/content", copy.folder(), fs::copy_options::recursive);
  const std::vector<std::string> validate = {"--validate", "--content", copy.folder().string()};
  // Establishes that the content starts out valid, so the failure further down can only come from
  // the edited count.
  ASSERT_EQ(RunProgram(SUNTAN_BINARY, validate, scratch.base()).status, 0)
      << "the shipped counts are the bake's";

  const fs::path circle = copy.folder() / "templates/stencils/circle.json";
  const std::string baked = ReadFile(circle);
  // The file is edited as text, not parsed and written back, so that only the count differs and
  // the result of the bake can be compared with `baked` byte for byte.
  const std::string marker = "\"characterUVCounts\": [";
  const size_t at = baked.find(marker);
  ASSERT_NE(at, std::string::npos);
  const size_t number = at + marker.size();
  // The first count ends at a comma, or at the bracket when it is the only one. For a list
  // starting [120, 98] this cuts out 120, and the edit below makes it 121.
  const size_t end = baked.find_first_of(",]", number);
  const int authored = std::stoi(baked.substr(number, end - number));
  std::string edited = baked;
  edited.replace(number, end - number, std::to_string(authored + 1));
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // the next program run reads it.
  std::ofstream(circle, std::ios::binary | std::ios::trunc) << edited;

  const ProgramRun stale = RunProgram(SUNTAN_BINARY, validate, scratch.base());
  EXPECT_EQ(stale.status, 3);
  EXPECT_THAT(stale.err, HasSubstr("content/templates/stencils/circle.json: StencilCircle: "
                                   "StencilController.currentStencil.characterUVCounts[0]: stale "
                                   "count " +
                                   std::to_string(authored + 1) + ": the opening exposes " +
                                   std::to_string(authored) + " vertices"));

  const ProgramRun bake = RunProgram(
      SUNTAN_BINARY, {"--bake-stencils", "--content", copy.folder().string()}, scratch.base());
  EXPECT_EQ(bake.status, 0) << bake.err;
  EXPECT_EQ(ReadFile(circle), baked) << "the bake writes the counts and leaves the rest as it was";
  EXPECT_EQ(RunProgram(SUNTAN_BINARY, validate, scratch.base()).status, 0);
}

// The reference pictures come from the content: a lost one is drawn again,
// the same as the shipped one, and a level whose pictures do not match its
// correct stencils stops the bake.
TEST_F(ProgramTest, TheReferenceBakeDrawsEveryLevelsPicturesFromTheContent) {
  TempContent copy;
  fs::remove_all(copy.folder());
  fs::copy(std::string(SUNTAN_SOURCE_DIR) + "/content", copy.folder(), fs::copy_options::recursive);
  const fs::path heart = copy.folder() / "textures/refs/heart_female.png";
  const std::string shipped = ReadFile(heart);
  ASSERT_FALSE(shipped.empty());
  fs::remove(heart);
  const std::vector<std::string> bake = {"--bake-references", "--content", copy.folder().string()};
  const ProgramRun run = RunProgram(SUNTAN_BINARY, bake, scratch.base());
  // Status 1 is taken to mean that no window could be opened, as on a machine without a display.
  // The skip leaves the test here, and any other status but 0 fails on the next line.
  if (run.status == 1) GTEST_SKIP() << "no display for a hidden window";
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("suntan: textures/refs/heart_female.png: "
                                 "templates/stencils/heart.json on character type 0"));
  // The shipped pictures are recompressed after the bake: the pixels are the same.
  DecodedImage drawn, kept;
  std::string error;
  ASSERT_TRUE(DecodeImageRgba(ReadFile(heart), drawn, error)) << error;
  // Decoded pixels are compared because recompression changes the bytes of the file but not the
  // picture.
  ASSERT_TRUE(DecodeImageRgba(shipped, kept, error)) << error;
  EXPECT_EQ(drawn.width, kept.width);
  EXPECT_EQ(drawn.height, kept.height);
  EXPECT_TRUE(drawn.rgba == kept.rgba) << "the shipped pictures are the bake's";

  const fs::path scene = copy.folder() / "levels/levels.json";
  std::string text = ReadFile(scene);
  const std::string first = "\"refImages\": [\"textures/refs/heart_female.png\"]";
  const size_t at = text.find(first);
  ASSERT_NE(at, std::string::npos);
  // The level keeps its one correct stencil but loses its picture, giving the 0 against 1 in the
  // message. `find` takes the first match, which has to be in the first level because the message
  // names /levels/0.
  text.replace(at, first.size(), "\"refImages\": []");
  std::ofstream(scene, std::ios::binary | std::ios::trunc) << text;
  const ProgramRun broken = RunProgram(SUNTAN_BINARY, bake, scratch.base());
  EXPECT_EQ(broken.status, 3);
  EXPECT_THAT(broken.err, HasSubstr("content/levels/levels.json: /levels/0/refImages: holds 0 "
                                    "pictures for 1 correct stencils"));
}

// The bake builds the game scene as the game does, with only its own
// pictures allowed to be missing: any other missing picture stops it.
TEST_F(ProgramTest, TheReferenceBakeStopsOnAMissingPictureItDoesNotDraw) {
  TempContent copy;
  fs::remove_all(copy.folder());
  fs::copy(std::string(SUNTAN_SOURCE_DIR) + "/content", copy.folder(), fs::copy_options::recursive);
  // Two pictures go missing: one the bake draws itself and one it does not. Only the second may be
  // reported, which the checks below test from both sides.
  fs::remove(copy.folder() / "textures/refs/heart_female.png");
  fs::remove(copy.folder() / "textures/pause.png");
  const ProgramRun run = RunProgram(
      SUNTAN_BINARY, {"--bake-references", "--content", copy.folder().string()}, scratch.base());
  if (run.status == 1) GTEST_SKIP() << "no display for a hidden window";
  EXPECT_EQ(run.status, 3);
  EXPECT_THAT(run.err, HasSubstr("missing sprite 'textures/pause.png': the reference bake draws "
                                 "only the levels' reference pictures"));
  EXPECT_THAT(run.err, Not(HasSubstr("heart_female.png")));
  // The picture the bake could have drawn is still missing, so it stopped before writing any part
  // of its result.
  EXPECT_FALSE(fs::exists(copy.folder() / "textures/refs/heart_female.png"));
}

// A made level's reference pictures are drawn at run time; drawn the same way,
// every authored level's picture comes out as its baked PNG.
TEST(DrawnReferences, MatchEveryBakedPictureOfTheAuthoredLevels) {
  // Works inside the test process and on the content folder itself, with no copy and no program
  // run, so nothing here may write to that folder.
  TypeRegistry registry;
  RegisterAllTypes(registry);
  Content content(std::string(SUNTAN_SOURCE_DIR) + "/content");
  std::vector<LoadError> errors;
  const std::vector<ReferenceMatch> matches = MatchDrawnReferences(content, registry, errors);
  // Every load error counts as a failure, but the test goes on, so the pictures that could be
  // compared are still checked.
  for (const LoadError& e : errors) ADD_FAILURE() << e.file << ": " << e.message;
  // With an empty or very short list the loop below would pass without comparing much, so a
  // minimum is required.
  ASSERT_GE(matches.size(), 20u);
  double worstMean = 0;
  for (const ReferenceMatch& m : matches) {
    // Differences are on a scale of 0 to 255, and the limit applies to the mean over a picture.
    // The largest single difference is only printed, so a few strongly different pixels do not
    // fail a picture by themselves.
    EXPECT_LT(m.meanDifference, 2.0) << m.picturePath << " (largest " << m.largestDifference << ")";
    worstMean = std::max(worstMean, m.meanDifference);
  }
  // Printed on success too, so that a drift towards the limit of 2.0 can be seen before it fails.
  std::cout << matches.size() << " pictures; the largest mean difference " << worstMean
            << " of 255\n";
}

}  // namespace
}  // namespace suntan::testing
