// Level lists and level records the game cannot play: every start refuses
// them, as --validate does, naming the file and the JSON path of the mistake.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/temp_content.h"
#include "support/glb_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ by itself; Clang is asked through __has_feature below, in an
// #if of its own because a preprocessor without that feature test could not parse the call.
#define SUNTAN_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUNTAN_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef SUNTAN_TEST_UNDER_ASAN
#define SUNTAN_TEST_UNDER_ASAN 0
#endif

namespace suntan::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ::testing::HasSubstr;

// The status stays -1 unless the command ended by a normal exit, so a crash cannot pass for an
// expected 0 or 3.
struct ProgramRun {
  int status = -1;
  std::string err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Goes through the shell, so each word is put in single quotes and must not hold one itself.
// Standard input is /dev/null, which keeps a run from waiting for a terminal. The error file in
// scratch is overwritten by the next run, hence it is read back before returning.
ProgramRun RunSuntan(const std::vector<std::string>& args, const fs::path& scratch) {
  std::string command = std::string("'") + SUNTAN_BINARY + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  const fs::path err = scratch / "stderr.txt";
  command += " >/dev/null 2>'" + err.string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  // std::system returns a wait status, not the exit code: an exit with 3 has to be unpacked by
  // WEXITSTATUS, and -1 means that no child could be started.
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = ReadText(err);
  return run;
}

class BrokenLevelsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of the whole content folder, so it may damage any file in it. The
  // old folder goes first because fs::copy without an overwrite option fails on files that already
  // exist.
  void SetUp() override {
    fs::remove_all(copy.folder());
    fs::copy(std::string(SUNTAN_SOURCE_DIR) + "/content", copy.folder(),
             fs::copy_options::recursive);
    levelsFile = copy.folder() / "levels/levels.json";
    shipped = json::parse(ReadText(levelsFile));
  }

  // Changes the file only, never the parsed shipped levels. The unnamed stream is closed at the
  // end of the statement, so the text is on disk before a child process opens it.
  void WriteLevels(const json& levels) const {
    std::ofstream(levelsFile, std::ios::binary | std::ios::trunc) << levels.dump(1);
  }

  // --validate, then a plain run of a frame with a save folder of its own.
  std::vector<ProgramRun> BothRuns() const {
    const std::string folder = copy.folder().string();
    const std::string saves = (copy.base() / "saves").string();
    // Braced lists are evaluated from left to right: the validation is over, and its stderr.txt
    // read, before the second run writes to the same file.
    return {RunSuntan({"--validate", "--content", folder}, copy.base()),
            RunSuntan({"--headless", "--frames", "1", "--content", folder, "--save-dir", saves},
                      copy.base())};
  }

  TempContent copy;
  fs::path levelsFile;
  // The levels as copied, kept unedited; tests change a copy of this value.
  json shipped;
};

struct BrokenLevelCase {
  const char* name;
  // A std::function rather than a plain function pointer, since many of the edits capture the
  // level helper.
  std::function<void(json&)> edit;
  const char* path;  // after "content/levels/levels.json: "
  const char* message;
};

TEST_F(BrokenLevelsTest, EveryStartRefusesWhatCannotBePlayedAndNamesFileAndPath) {
  // The json& return type matters: without it the lambda would return a copy of the record and the
  // edits would be lost.
  const auto level = [](json& l, const int i) -> json& { return l["levels"][i]; };
  const json pref = {{"template", "templates/stencils/moon.json"}};
  const BrokenLevelCase cases[] = {
      // The list and the way through it.
      {"no levels", [](json& l) { l["levels"] = json::array(); }, "/levels",
       "the game needs at least one level"},
      {"maxLevel -1", [](json& l) { l["maxLevel"] = -1; }, "/maxLevel",
       "the last level before the loop is not in the level list"},
      {"maxLevel past the list", [](json& l) { l["maxLevel"] = 24; }, "/maxLevel",
       "not in the level list"},
      {"loop start past the list", [](json& l) { l["loopStartLevel"] = 24; }, "/loopStartLevel",
       "the level the loop goes back to is not in the level list"},
      {"loop start -1", [](json& l) { l["loopStartLevel"] = -1; }, "/loopStartLevel",
       "not in the level list"},
      {"loop start past maxLevel",
       [](json& l) {
         // Level 10 is itself in the list, so the only thing wrong is its place after maxLevel 5.
         l["maxLevel"] = 5;
         l["loopStartLevel"] = 10;
       },
       "/loopStartLevel", "past maxLevel 5, so that level would repeat for ever"},
      // One record. Level 0: a heart (correct) and a star; level 4 is male.
      {"no stencil laid", [&](json& l) { level(l, 0)["correctStencilCount"] = 0; },
       "/levels/0/correctStencilCount", "is 0, but 1 of the stencils are correct"},
      {"a negative count", [&](json& l) { level(l, 0)["correctStencilCount"] = -1; },
       "/levels/0/correctStencilCount", "is -1, but 1 of the stencils are correct"},
      {"more to lay than are correct", [&](json& l) { level(l, 0)["correctStencilCount"] = 3; },
       "/levels/0/correctStencilCount", "is 3, but 1 of the stencils are correct"},
      {"no correct stencil",
       [&](json& l) { level(l, 0)["stencils"][0]["isCorrectStencil"] = false; },
       "/levels/0/stencils", "has no correct stencil, so the level cannot be won"},
      {"an empty strip", [&](json& l) { level(l, 0)["stencils"] = json::array(); },
       "/levels/0/stencils", "is empty: the strip has nothing to offer"},
      {"a key left out", [&](json& l) { level(l, 0).erase("characterType"); }, "/levels/0",
       "missing field \"characterType\": a Level record names every field"},
      {"no stencil template", [&](json& l) { level(l, 0)["stencils"][1]["stencilPref"] = nullptr; },
       "/levels/0/stencils/1/stencilPref", "is not set"},
      {"a template that is no stencil",
       [&](json& l) {
         level(l, 0)["stencils"][1]["stencilPref"] = {{"template", "templates/confetti.json"}};
       },
       "/levels/0/stencils/1/stencilPref", "is not a stencil: it has no StencilController"},
      {"a picture that is not there",
       [&](json& l) { level(l, 0)["refImages"] = {"textures/refs/none.png"}; },
       "/levels/0/refImages/0", "textures/refs/none.png"},
      {"pictures null", [&](json& l) { level(l, 0)["refImages"] = nullptr; }, "/levels/0/refImages",
       ""},
      {"no picture", [&](json& l) { level(l, 0)["refImages"] = json::array(); },
       "/levels/0/refImages", "holds 0 pictures for 1 correct stencils"},
      {"two pictures for one stencil",
       [&](json& l) {
         level(l, 0)["refImages"] = {"textures/refs/heart_female.png",
                                     "textures/refs/star_female.png"};
       },
       "/levels/0/refImages", "holds 2 pictures for 1 correct stencils"},
      {"a negative spacing", [&](json& l) { level(l, 0)["stencilDistance"] = -5; },
       "/levels/0/stencilDistance", "must be more than 0"},
      {"a spacing off the screen", [&](json& l) { level(l, 1)["stencilDistance"] = 1e38; },
       "/levels/1/stencilDistance", "cannot all be brought to the middle"},
      {"sex and character disagree", [&](json& l) { level(l, 4)["isMale"] = false; },
       "/levels/4/isMale", "is false, but characterType male_01 is male"},
      {"a male first level",
       [&](json& l) {
         // Both fields change together; male_01 with isMale false would be refused for the
         // disagreement tested just above.
         level(l, 0)["characterType"] = "male_01";
         level(l, 0)["isMale"] = true;
       },
       "/levels/0/isMale", "the first level is a female one"},
      {"100 stencils on a strip",
       [&](json& l) {
         // Two stencils are there already, so 98 more make 100. The added ones are not correct,
         // which keeps the number of correct stencils at 1 and leaves the length of the strip as
         // the mistake.
         for (int i = 0; i < 98; ++i)
           level(l, 0)["stencils"].push_back({{"isCorrectStencil", false}, {"stencilPref", pref}});
       },
       "/levels/0/stencils", "holds 100 stencils; a strip shows at most 6"},
  };
  for (const BrokenLevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    json levels = shipped;
    c.edit(levels);
    WriteLevels(levels);
    // The closing colon and space pin the path down to its end: "/levels/0: " does not match an
    // error reported at /levels/0/stencils.
    const std::string where = std::string("content/levels/levels.json: ") + c.path + ": ";
    for (const ProgramRun& run : BothRuns()) {
      EXPECT_EQ(run.status, 3) << run.err;
      EXPECT_THAT(run.err, HasSubstr(where)) << run.err;
      EXPECT_THAT(run.err, HasSubstr(c.message));
    }
  }
}

TEST_F(BrokenLevelsTest, AWholeNumberWrittenWithAPointIsTheLoopItSays) {
  json levels = shipped;
  // The JSON library keeps 23.0 as a floating-point value and writes it with its point, so the
  // program really meets a fraction-style number where a level index belongs.
  levels["maxLevel"] = 23.0;
  WriteLevels(levels);
  for (const ProgramRun& run : BothRuns()) EXPECT_EQ(run.status, 0) << run.err;
}

// Both runs read it: neither may copy it, walk it on the stack or parse it
// whole; the memory is that of the deepest child the test waited for.
TEST_F(BrokenLevelsTest, AMillionDeepIncludedArrayIsAContentErrorInLittleMemory) {
  json levels = shipped;
  // The "@" is a marker to be replaced in the finished text, quotes included, which is why 3
  // characters go. Building the million levels as a json value would make this test's own dump
  // recurse that deep.
  levels["levels"][0]["refImages"] = "@";
  std::string text = levels.dump();
  text.replace(text.find("\"@\""), 3, std::string(1000000, '[') + std::string(1000000, ']'));
  std::ofstream(levelsFile, std::ios::binary | std::ios::trunc) << text;
  for (const ProgramRun& run : BothRuns()) {
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr("content/levels/levels.json:1:"));
    EXPECT_THAT(run.err, HasSubstr("JSON nested deeper than 512 levels"));
  }
  // RUSAGE_CHILDREN gives the peak of the largest child, not a sum. It covers the whole life of
  // this process, so runs started by earlier tests in it count too.
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  std::printf("the deepest run: %.1f MB resident at most\n", usage.ru_maxrss / 1024.0);
#if !SUNTAN_TEST_UNDER_ASAN  // the sanitizer's shadow memory alone passes it
  // Linux reports ru_maxrss in kilobytes, so 100 * 1024 is 100 MB, for a file with about 2 MB of
  // brackets.
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "kilobytes at most for the deepest run";
#endif
}

TEST_F(BrokenLevelsTest, AFifoInTheContentIsRefusedWithoutWaitingForAWriter) {
  fs::remove(levelsFile);
  // mkfifo fails when the path exists, hence the removal above. A plain open for reading blocks
  // until a writer comes, so a program that tried it would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(levelsFile.c_str(), 0600), 0);
  for (const ProgramRun& run : BothRuns()) {
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr("content/levels/levels.json: is not a regular file"));
  }
}

TEST_F(BrokenLevelsTest, AnOversizedLevelListIsRefusedBeforeItIsParsed) {
  json levels = shipped;
  const json first = levels["levels"][0];
  // Aims at 9 MB (9437184 bytes), above the limit of 8388608. A record of 1000 bytes would give
  // 9437 + 1 copies; the indentation WriteLevels adds only makes the file larger.
  const size_t copies = (size_t{9} << 20) / first.dump().size() + 1;
  for (size_t i = 0; i < copies; ++i) levels["levels"].push_back(first);
  WriteLevels(levels);
  for (const ProgramRun& run : BothRuns()) {
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr("content/levels/levels.json: holds "));
    EXPECT_THAT(run.err, HasSubstr("more than the 8388608 a file of this kind may"));
  }
}

// The sanitizer build plays this too: a texel looked up through an infinite
// coordinate is an int no float converts to.
TEST_F(BrokenLevelsTest, ABodyWithPartlyInfiniteTextureCoordinatesIsAContentError) {
  testing_support::QuadGlb body;
  const float inf = std::numeric_limits<float>::infinity();
  // Four vertices with two numbers each. Vertex 2 is (inf, 1) and vertex 3 is (0, -inf), so each
  // has one finite half, and the error must name the first of them, counting from 0.
  body.attributes()["TEXCOORD_0"] = body.AddFloats({0, 0, 1, 0, inf, 1, 0, -inf}, "VEC2");
  std::ofstream(copy.folder() / "meshes/body_female.glb", std::ios::binary | std::ios::trunc)
      << body.bytes();
  for (const ProgramRun& run : BothRuns()) {
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr("meshes/body_female.glb"));
    EXPECT_THAT(run.err, HasSubstr("the texture coordinate of vertex 2 is not a finite number"));
  }
}

}  // namespace
}  // namespace suntan::testing
