// Content as a careless tool or a hostile hand might leave it: every case is
// a load error naming the file, never a crash, a hang or a huge allocation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/content/asset_store.h"
#include "platform/content/content.h"
#include "platform/content/stb_image_decode.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "png_fixture.h"
#include "probe_types.h"
#include "temp_content.h"

namespace suntan::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// Copies each error into a string of its own, so callers may pass the errors of a temporary
// Content and still hold valid text after it is gone.
std::vector<std::string> Messages(const std::vector<LoadError>& errors) {
  std::vector<std::string> lines;
  for (const LoadError& error : errors) lines.push_back(error.ToString());
  return lines;
}

class DamagedContentTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the runtime is handed a registry that
  // already knows the probe types. The log switch is static and outlives the fixture, which is why
  // the destructor has to turn the echo on again.
  DamagedContentTest() {
    Log::SetEchoToStderr(false);
    RegisterProbeTypes(registry);
    runtime.set_registry(&registry);
  }
  ~DamagedContentTest() override { Log::SetEchoToStderr(true); }

  // Builds one scene text as scene 0 and returns what went wrong. A scene that builds is itself a
  // failure here. The Content is new on each call, so errors from an earlier case cannot leak into
  // the next, while the runtime is shared by the calls of one test.
  std::vector<std::string> SceneErrors(const std::string& sceneText) {
    files.WriteGame();
    files.Write("scenes/main.json", sceneText);
    Content content(files.folder());
    EXPECT_FALSE(content.BuildScene(runtime, 0));
    return Messages(content.errors());
  }

  TempContent files;
  // Declared before the runtime, which is given a pointer to it: members are destroyed in reverse
  // order, so the registry outlives its user.
  TypeRegistry registry;
  Runtime runtime;
};

struct NumberCase {
  const char* name;
  std::string scene;
  // The whole message, compared for equality and as the only error, so a second complaint about
  // the same scene fails the case too.
  std::string expected;
};

TEST_F(DamagedContentTest, NumbersAFloatCannotHoldAreLoadErrors) {
  const std::string scene = "content/scenes/main.json";
  // Puts the fields on a Probe component of an object named Root, which is why these cases expect
  // messages starting with "Root: Probe." and the field.
  const auto probe = [](const std::string& fields) {
    return R"({"objects": [{"name": "Root", "components": [{"type": "Probe", "fields": )" + fields +
           "}]}]}";
  };
  // Two different stages refuse these numbers. 1e400 does not fit a double, so the JSON parser
  // stops there and gives line and column: 44 is where the number's first digit stands. 1e39 fits
  // a double but not a float, whose largest value is about 3.4e38, so it parses and is refused on
  // conversion, with object and field named. 18446744073709551615 is 2^64 - 1, which an unsigned
  // 64-bit integer holds and a signed one does not.
  const std::vector<NumberCase> cases = {
      {"too large for a double", R"({"objects": [{"name": "R", "position": [0, 1e400, 0]}]})",
       scene + ":1:44: malformed JSON: number overflow parsing '1e400'"},
      {"position", R"({"objects": [{"name": "R", "position": [0, 1e39, 0]}]})",
       scene + ": R: position: number 1e+39 is out of range"},
      {"rotation", R"({"objects": [{"name": "R", "rotation": [-1e39, 0, 0]}]})",
       scene + ": R: rotation: number -1e+39 is out of range"},
      {"scale", R"({"objects": [{"name": "R", "scale": [1, 1, 3.5e38]}]})",
       scene + ": R: scale: number 3.5e+38 is out of range"},
      {"float field", probe(R"({"speed": 1e39})"),
       scene + ": Root: Probe.speed: number 1e+39 is out of range"},
      {"colour", probe(R"({"tint": [1, 1e39, 1]})"),
       scene + ": Root: Probe.tint: number 1e+39 is out of range"},
      {"integer past 64 bits", probe(R"({"number": 18446744073709551615})"),
       scene + ": Root: Probe.number: integer 18446744073709551615 is out of range"},
      {"enumeration number past 64 bits", probe(R"({"mood": 18446744073709551615})"),
       scene + ": Root: Probe.mood: no Mood has the number 18446744073709551615"},
      {"a scene without its objects", "{}",
       scene + ": objects: missing: a scene lists its objects, {\"objects\": [...]}"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(SceneErrors(c.scene), ElementsAre(c.expected));
  }
}

TEST_F(DamagedContentTest, GameFileNumbersMustBeFinite) {
  // The second side parses as a double but is too large for a float, so it gets the same message
  // as a value of the wrong shape. Constructing the Content is enough to report it; no scene is
  // built.
  files.Write("game.json", R"({"scenes": ["s.json"], "referenceScreen": [540, 1e39]})");
  EXPECT_THAT(
      Messages(Content(files.folder()).errors()),
      ElementsAre("content/game.json: referenceScreen: expected [width, height] in pixels"));
  files.Write("game.json", "{\"scenes\": [\"s.json\"],\n \"frameRate\": 1e400}");
  EXPECT_THAT(Messages(Content(files.folder()).errors()),
              ElementsAre("content/game.json:2:15: malformed JSON: number overflow parsing "
                          "'1e400'"));
}

TEST_F(DamagedContentTest, AssetFileNumbersMustBeFiniteAndIndicesReal) {
  // Positions are one flat list of x, y, z, so the bad number at place 7 is the y of vertex 2: 2 *
  // 3 + 1.
  files.Write("meshes/far.json",
              R"({"positions": [0,0,0, 1,0,0, 0,1e39,0], "triangles": [0, 1, 2]})");
  // The message must show the index in full, so it has to be checked before it is narrowed: cut to
  // 32 bits it would read 4294967295.
  files.Write("meshes/huge.json",
              R"({"positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1, 18446744073709551615]})");
  files.Write("materials/bright.json", R"({"color": [1e39, 1, 1]})");
  AssetStore store(files.folder());
  // One string serves the three loads. Each expected text names a different field, so a message
  // left over from the load before cannot satisfy the next check.
  std::string error;
  EXPECT_EQ(store.Load<Mesh>("meshes/far.json", error), nullptr);
  EXPECT_THAT(error, HasSubstr("positions[7]: number 1e+39 is out of range"));
  EXPECT_EQ(store.Load<Mesh>("meshes/huge.json", error), nullptr);
  EXPECT_THAT(error, HasSubstr("triangles[2]: vertex 18446744073709551615 does not exist"));
  EXPECT_EQ(store.Load<Material>("materials/bright.json", error), nullptr);
  EXPECT_THAT(error, HasSubstr("color: number 1e+39 is out of range"));
}

// --- pictures ------------------------------------------------------------------

std::string BigEndian(uint32_t value) {
  std::string bytes(4, '\0');
  // Fills from the last byte back, lowest bits first, since PNG stores the high byte first: 16384
  // is 0x4000 and becomes 00 00 40 00.
  for (int i = 3; i >= 0; --i, value >>= 8) bytes[i] = static_cast<char>(value & 0xFF);
  return bytes;
}

// A chunk as a PNG holds it; the checksum is not what these cases are about.
std::string Chunk(const std::string& type, const std::string& data) {
  // The length counts the data alone, not the type or checksum, so a chunk takes 12 bytes more
  // than its data.
  return BigEndian(static_cast<uint32_t>(data.size())) + type + data + std::string(4, '\0');
}

std::string Header(uint32_t width, uint32_t height) {
  // The explicit 5 keeps the zero bytes, at which a string made from the bare literal would end.
  // With two 4-byte sides this gives the 13 data bytes of a PNG header.
  return Chunk("IHDR", BigEndian(width) + BigEndian(height) + std::string("\x08\x06\0\0\0", 5));
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

struct PictureCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

TEST_F(DamagedContentTest, OnlyWholePngPicturesWithinTheLimitsDecode) {
  // Skips 33 bytes: the 8-byte signature and the header chunk of 13 + 12 = 25. What remains can
  // follow a header that claims some other size.
  const std::string tinyData = SolidPng(1, 1, 1, 2, 3).substr(33);  // its IDAT and IEND
  // Each case gets past the checks that the ones above it fail, roughly in file order: signature,
  // header, size, chunks, compressed data. 4097 x 1 has few pixels, so only its side can be at
  // fault, while 4096 x 4096 comes to 16,777,216 pixels and tests the area. The size cases carry
  // the data of a 1 x 1 picture, so the refusal has to come from the header's claim. Literals with
  // zero bytes inside are given their length.
  const std::vector<PictureCase> cases = {
      {"two bytes of a netpbm file", "P5", "not a PNG file"},
      // A TGA header that claims 25,972 x 8,818.
      {"a TGA named .png", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x74\x65\x72\x22\x20\0\0", 19),
       "not a PNG file"},
      {"a JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), "not a PNG file"},
      {"a picture of 16,384 squared", kSignature + Header(16384, 16384) + tinyData,
       "16384 x 16384, larger than allowed"},
      {"4,097 wide", kSignature + Header(4097, 1) + tinyData, "4097 x 1, larger than allowed"},
      {"over the pixel budget", kSignature + Header(4096, 4096) + tinyData,
       "4096 x 4096, larger than allowed"},
      {"an empty picture", kSignature + Header(0, 5) + tinyData, "the PNG picture is empty"},
      {"no header", kSignature + Chunk("IEND", ""), "does not start with its header"},
      {"a zero-length data chunk", kSignature + Header(1, 1) + Chunk("IDAT", "") + tinyData,
       "empty picture data chunk"},
      {"no data", kSignature + Header(1, 1) + Chunk("IEND", ""), "holds no picture data"},
      {"a chunk past the end",
       kSignature + Header(1, 1) + BigEndian(1000) + "IDAT" + std::string(20, 'x'),
       "runs past the end of the file"},
      {"cut short", kSignature + Header(1, 1), "cut short"},
      {"data that is not deflate",
       kSignature + Header(1, 1) + Chunk("IDAT", "nonsense") + Chunk("IEND", ""),
       "not a readable PNG"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeImageRgba(c.bytes, image, error));
    EXPECT_THAT(error, HasSubstr(c.expected));
  }
  DecodedImage wide;
  std::string error;
  // The limit is inclusive: a picture exactly kMaxImageSide wide still decodes, so the refusals
  // above are not simply a decoder that turns everything down.
  EXPECT_TRUE(DecodeImageRgba(SolidPng(kMaxImageSide, 1, 9, 9, 9), wide, error)) << error;
  EXPECT_EQ(wide.width, kMaxImageSide);
}

TEST_F(DamagedContentTest, ValidationRefusesAnEmptyPicture) {
  files.Write("textures/empty.png", "P5");
  // The scene itself is well formed; only the picture it refers to is bad. Validation therefore
  // has to follow the field to the file and load it to find the fault.
  const std::string probe = R"({"objects": [{"name": "Root", "components": [{"type": "Probe",
      "fields": {"picture": "textures/empty.png"}}]}]})";
  files.WriteGame();
  files.Write("scenes/main.json", probe);
  Content content(files.folder());
  EXPECT_THAT(Messages(content.Validate(registry).errors),
              ElementsAre(HasSubstr("cannot load texture 'textures/empty.png': not a PNG file")));
}

// --- template nesting ------------------------------------------------------------

TEST_F(DamagedContentTest, TemplateChainsStopAtOneNestingLimitAcrossFiles) {
  // Each template copies the next as its child: the stack and the copies
  // would grow with every file.
  const int chain = 2000;
  // The raw strings break off around the number, so t0.json reads {"name": "T", "children":
  // [{"template": "templates/t1.json"}]}.
  for (int i = 0; i < chain; ++i) {
    files.Write("templates/t" + std::to_string(i) + ".json",
                R"({"name": "T", "children": [{"template": "templates/t)" + std::to_string(i + 1) +
                    R"(.json"}]})");
  }
  // The chain ends in a real file, so its depth is the only thing wrong with it and no missing
  // template can cause the error.
  files.Write("templates/t" + std::to_string(chain) + ".json", R"({"name": "End"})");
  const std::vector<std::string> errors =
      SceneErrors(R"({"objects": [{"template": "templates/t0.json"}]})");
  // Asserted, since the next line reads errors[0]. One entry also means the files on the way back
  // out add no complaints of their own.
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr("nested deeper than 200 levels"));

  // A file that is its root's copy adds a level too: no chain of them is free.
  TempContent roots;
  // These files hold a bare reference and no children, so a limit that counted only parent and
  // child objects would never trip here.
  for (int i = 0; i < chain; ++i) {
    roots.Write("templates/r" + std::to_string(i) + ".json",
                R"({"template": "templates/r)" + std::to_string(i + 1) + R"(.json"})");
  }
  roots.Write("templates/r" + std::to_string(chain) + ".json", R"({"name": "End"})");
  roots.WriteGame();
  roots.Write("scenes/main.json", R"({"objects": [{"template": "templates/r0.json"}]})");
  Content content(roots.folder());
  EXPECT_FALSE(content.BuildScene(runtime, 0));
  EXPECT_THAT(Messages(content.errors()), ElementsAre(HasSubstr("nested deeper than 200 levels")));
}

TEST_F(DamagedContentTest, ADeepButLegalChainStillBuilds) {
  // The counterpart to the refused chains: a limit set or counted too strictly would fail here.
  const int chain = 60;  // 120 levels of objects with the children between them
  for (int i = 0; i < chain; ++i) {
    files.Write("templates/t" + std::to_string(i) + ".json",
                R"({"name": "T", "children": [{"template": "templates/t)" + std::to_string(i + 1) +
                    R"(.json"}]})");
  }
  files.Write("templates/t" + std::to_string(chain) + ".json", R"({"name": "End"})");
  files.WriteGame();
  files.Write("scenes/main.json", R"({"objects": [{"template": "templates/t0.json"}]})");
  Content content(files.folder());
  EXPECT_TRUE(content.BuildScene(runtime, 0)) << ToString(content.errors());
}

TEST_F(DamagedContentTest, ACopyOfALoadedTemplateMayNotNestPastTheLimit) {
  // The deep template is loaded first on its own, so placing it later copies
  // a finished tree: its height still counts where it is placed.
  std::string deep = R"({"name": "Leaf"})";
  // Wraps from the inside out: 150 parents over the leaf make a tree 151 objects high, which is
  // within the limit by itself.
  for (int i = 0; i < 150; ++i) deep = R"({"name": "L", "children": [)" + deep + "]}";
  files.Write("templates/deep.json", deep);
  std::string scene = R"({"template": "templates/deep.json"})";
  // The copy sits below 100 parents, so the two heights add up to 251 levels although neither
  // exceeds 200 alone.
  for (int i = 0; i < 100; ++i) scene = R"({"name": "S", "children": [)" + scene + "]}";
  files.WriteGame(R"(["scenes/alone.json", "scenes/main.json"])");
  files.Write("scenes/alone.json", R"({"objects": [{"template": "templates/deep.json"}]})");
  files.Write("scenes/main.json", R"({"objects": [)" + scene + "]}");
  // Both scenes must go through this one Content, in this order: building scene 0 is what leaves
  // the deep template loaded before scene 1 places it.
  Content content(files.folder());
  ASSERT_TRUE(content.BuildScene(runtime, 0)) << ToString(content.errors());
  EXPECT_FALSE(content.BuildScene(runtime, 1));
  EXPECT_THAT(Messages(content.errors()),
              ElementsAre(HasSubstr("a copy of 'templates/deep.json' here nests objects deeper "
                                    "than 200 levels")));
}

TEST_F(DamagedContentTest, ASceneThatFansOutPastTheObjectBudgetIsRefused) {
  // Twenty copies a level, five levels: 3.4 million objects if it were built.
  files.Write("templates/f5.json", R"({"name": "Leaf"})");
  // Each file lists the next one twenty times, so six small files stand for 1 + 20 + 400 + 8,000 +
  // 160,000 + 3,200,000 objects. The nesting stays shallow, which leaves the object budget as the
  // limit that has to stop it; a single f1 already means 168,421 objects.
  for (int level = 4; level >= 0; --level) {
    std::string children;
    for (int i = 0; i < 20; ++i)
      children += std::string(i ? ", " : "") + R"({"template": "templates/f)" +
                  std::to_string(level + 1) + R"(.json"})";
    files.Write("templates/f" + std::to_string(level) + ".json",
                R"({"name": "F", "children": [)" + children + "]}");
  }
  const std::vector<std::string> errors =
      SceneErrors(R"({"objects": [{"template": "templates/f0.json"}]})");
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr("more than 100000 objects in one scene"));
}

}  // namespace
}  // namespace suntan::testing
