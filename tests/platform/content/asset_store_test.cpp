#include "platform/content/asset_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

#include "platform/content/asset_loaders.h"
#include "platform/content/gltf_mesh.h"
#include "png_fixture.h"
#include "temp_content.h"

namespace suntan::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using json = nlohmann::json;

// Every test starts from the same two pictures: a 2 x 2 one whose rows differ, to show
// orientation, and a plain 8 x 4 one for sizes and rectangles. The stores are made in the tests,
// since several need files written or limits set first.
class AssetStoreTest : public ::testing::Test {
 protected:
  AssetStoreTest() {
    // Top row red, bottom row blue, as an image editor shows it.
    files.Write("textures/rows.png", EncodePng(2, 2,
                                               {255, 0, 0, 255, 255, 0, 0, 255,  //
                                                0, 0, 255, 255, 0, 0, 255, 255}));
    files.Write("textures/sheet.png", SolidPng(8, 4, 10, 20, 30));
  }

  TempContent files;
};

TEST_F(AssetStoreTest, TexturesHaveTheirBottomRowFirst) {
  AssetStore store(files.folder());
  std::string error;
  const auto texture = store.Load<Texture>("textures/rows.png", error);
  ASSERT_NE(texture, nullptr) << error;
  EXPECT_EQ(texture->GetPixel(0, 0), Color(0, 0, 1, 1));  // v = 0: the picture's bottom
  EXPECT_EQ(texture->GetPixel(1, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(texture->name(), "textures/rows.png");
}

TEST_F(AssetStoreTest, OneFileIsOneSharedAssetHoweverItIsWritten) {
  files.Write("materials/skin.json", R"({"texture": "textures/rows.png"})");
  AssetStore store(files.folder());
  const auto texture = store.Load<Texture>("textures/rows.png");
  ASSERT_NE(texture, nullptr);
  // Different spellings must give the same pointer, and so must the picture reached through a
  // material or a sprite. Without that, one file would be decoded and charged several times.
  EXPECT_EQ(store.Load<Texture>("textures/../textures/rows.png"), texture);
  EXPECT_EQ(store.Load<Texture>("./textures//rows.png"), texture);
  EXPECT_EQ(store.Load<Material>("materials/skin.json")->mainTexture, texture);
  EXPECT_EQ(store.Load<Sprite>("textures/rows.png")->texture, texture);
  EXPECT_EQ(store.PathOf(texture.get()), "textures/rows.png");
  // Assets are kept by type as well as path: the picture file counts twice, once as a texture and
  // once as the sprite made from it.
  EXPECT_EQ(store.size(), 3u);  // the texture, the material and the sprite
}

TEST_F(AssetStoreTest, ReleaseUnusedFreesWhatNothingElseHolds) {
  files.Write("materials/skin.json", R"({"texture": "textures/rows.png"})");
  AssetStore store(files.folder());
  auto held = store.Load<Texture>("textures/sheet.png");
  auto material = store.Load<Material>("materials/skin.json");
  // Held weakly, because a shared pointer here would itself keep the texture in use and spoil the
  // count below.
  std::weak_ptr<Texture> inner = material->mainTexture;
  ASSERT_EQ(store.size(), 3u);

  // Nothing can go yet: the test holds the sheet and the material, and the material holds the
  // other texture.
  EXPECT_EQ(store.ReleaseUnused(), 0u);
  material.reset();
  // The material goes, and with it the texture only it held.
  EXPECT_EQ(store.ReleaseUnused(), 2u);
  EXPECT_TRUE(inner.expired());
  EXPECT_EQ(store.size(), 1u);
  // What is still held stays registered, so a new load finds the same object and its path is still
  // known.
  EXPECT_EQ(store.Load<Texture>("textures/sheet.png"), held);
  EXPECT_EQ(store.PathOf(held.get()), "textures/sheet.png");
}

TEST_F(AssetStoreTest, DecodedContentStaysWithinOneBudgetThatNamesTheFileThatWouldPassIt) {
  // Each picture is 1 MB decoded; the budget holds one and a half. A
  // material's picture is charged to the picture, once, however it is named.
  for (const char* name : {"a", "b", "c"})
    files.Write(std::string("textures/") + name + ".png", SolidPng(512, 512, 1, 2, 3));
  files.Write("materials/a.json", R"({"texture": "textures/a.png"})");
  AssetStore store(files.folder());
  // 3 << 19 is 1,572,864 bytes. A 512 x 512 picture at 4 bytes a pixel takes 1,048,576, so after
  // the first one half a megabyte is left and a second does not fit.
  store.set_budget(size_t{3} << 19);
  std::string error;
  auto material = store.Load<Material>("materials/a.json", error);
  ASSERT_NE(material, nullptr) << error;
  ASSERT_NE(store.Load<Texture>("textures/a.png", error), nullptr) << error;
  // Exactly one picture is charged, although it was loaded through the material and then by its
  // own path. The material itself adds nothing.
  EXPECT_EQ(store.budget_used(), size_t{1} << 20);

  EXPECT_EQ(store.Load<Texture>("textures/b.png", error), nullptr);
  EXPECT_THAT(error, HasSubstr("cannot load texture 'textures/b.png'"));
  EXPECT_THAT(error, HasSubstr("memory left to content"));
  // A refused load must leave the account as it was, or repeated failures would use up the budget.
  EXPECT_EQ(store.budget_used(), size_t{1} << 20);

  // What a released asset took is there again for the next.
  material.reset();
  // Dropping the last outside pointer is not enough: the store holds assets too, and the charge
  // goes back when ReleaseUnused lets them go.
  store.ReleaseUnused();
  EXPECT_EQ(store.budget_used(), 0u);
  EXPECT_NE(store.Load<Texture>("textures/b.png", error), nullptr) << error;

  // A mesh of JSON is counted too, once it is read.
  files.Write("meshes/tri.json",
              R"({"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 2]})");
  // Leaves 10 bytes free, while the three positions alone take 36 bytes as floats. The limit is
  // set relative to what is in use, so the loaded picture does not matter.
  store.set_budget(store.budget_used() + 10);
  EXPECT_EQ(store.Load<Mesh>("meshes/tri.json", error), nullptr);
  EXPECT_THAT(error, AllOf(HasSubstr("'meshes/tri.json'"), HasSubstr("memory left to content")));
}

TEST_F(AssetStoreTest, PathsThatLeaveTheContentFolderOrNameNothingAreRefused) {
  // The target really exists next to the content folder, so a refusal comes from the path check
  // and not from a file that could not be found.
  files.Write("../outside.png", SolidPng(1, 1, 0, 0, 0));
  // A link's target is resolved from the folder the link is in, so two steps up from textures/
  // lead out of the content folder. The path text looks harmless, which means the check has to
  // follow links.
  std::filesystem::create_symlink("../../outside.png", files.folder() / "textures/escape.png");
  std::filesystem::create_symlink("sheet.png", files.folder() / "textures/alias.png");
  AssetStore store(files.folder());
  // Messages are compared whole and quote the path as the caller wrote it, not in its normalised
  // form.
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"../outside.png", "asset path '../outside.png' leaves the content folder"},
      {"textures/../../outside.png",
       "asset path 'textures/../../outside.png' leaves the content folder"},
      {"textures/escape.png", "asset path 'textures/escape.png' leaves the content folder"},
      {"/etc/hostname",
       "asset path '/etc/hostname' is absolute; write it relative to the content folder"},
      {"textures/none.png", "missing asset 'textures/none.png'"},
      {"textures", "asset path 'textures' is a folder, not a file"},
      {"", "empty asset path"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(store.Load<Texture>(c.path, error), nullptr) << c.path;
    EXPECT_EQ(error, c.error);
  }
  // A link that stays inside is the file it names.
  EXPECT_EQ(store.Load<Texture>("textures/alias.png"), store.Load<Texture>("textures/sheet.png"));
}

// A tool that writes some of the files it reads (the reference bake) builds
// with stand-ins for them, and for nothing else.
TEST_F(AssetStoreTest, AStandInTakesOnlyMissingFilesOfItsTypeUntilItIsTakenAway) {
  AssetStore store(files.folder());
  store.ExpectLate(typeid(Sprite), [] {
    return std::make_shared<Sprite>(Sprite::Whole(std::make_shared<Texture>(1, 1, Color::White())));
  });
  std::string error;
  const auto missing = store.Load<Sprite>("textures/refs/none.png", error);
  ASSERT_NE(missing, nullptr) << error;
  EXPECT_EQ(store.Load<Sprite>("textures/refs/../refs/none.png"), missing);
  EXPECT_EQ(store.PathOf(missing.get()), "textures/refs/none.png");
  EXPECT_EQ(store.waiting_late_paths(), std::vector<std::string>{"textures/refs/none.png"});

  EXPECT_EQ(store.Load<Sprite>("textures/sheet.png")->texture->width(), 8);
  EXPECT_EQ(store.Load<Texture>("textures/none.png", error), nullptr);
  EXPECT_EQ(error, "missing asset 'textures/none.png'");
  EXPECT_EQ(store.Load<Sprite>("../outside.png", error), nullptr);
  EXPECT_EQ(error, "asset path '../outside.png' leaves the content folder");

  // Taken away, the stand-ins are forgotten and the file written since is read.
  files.Write("textures/refs/none.png", SolidPng(2, 2, 1, 2, 3));
  store.ExpectLate(typeid(Sprite), nullptr);
  EXPECT_TRUE(store.waiting_late_paths().empty());
  const auto drawn = store.Load<Sprite>("textures/refs/none.png", error);
  ASSERT_NE(drawn, nullptr) << error;
  EXPECT_NE(drawn, missing);
  EXPECT_EQ(drawn->texture->width(), 2);
}

// Stand-ins a type's maker gives wait among the late files: one whose file is
// there by now is let go on arrival and the next load reads the file, and no
// longer expecting the type lets go of the rest of its own and of no others.
TEST_F(AssetStoreTest, AStandInOfATypeIsLetGoWhenItsFileArrivesOrTheTypeIsNoLongerExpected) {
  AssetStore store(files.folder());
  store.ExpectLate({"textures/late.png"});
  store.ExpectLate(typeid(Sprite), [] {
    return std::make_shared<Sprite>(Sprite::Whole(std::make_shared<Texture>(1, 1, Color::White())));
  });
  std::string error;
  const auto drawnLater = store.Load<Sprite>("textures/refs/drawn.png", error);
  ASSERT_NE(drawnLater, nullptr) << error;
  const auto neverDrawn = store.Load<Sprite>("textures/refs/never.png", error);
  ASSERT_NE(neverDrawn, nullptr) << error;
  const auto late = store.Load<Texture>("textures/late.png", error);
  ASSERT_NE(late, nullptr) << error;
  EXPECT_EQ(store.waiting_late_paths(),
            (std::vector<std::string>{"textures/refs/drawn.png", "textures/refs/never.png",
                                      "textures/late.png"}));
  EXPECT_TRUE(store.ArriveLate().empty());
  EXPECT_EQ(store.waiting_late(), 3u);

  files.Write("textures/refs/drawn.png", SolidPng(2, 2, 1, 2, 3));
  EXPECT_TRUE(store.ArriveLate().empty());
  EXPECT_EQ(store.waiting_late_paths(),
            (std::vector<std::string>{"textures/refs/never.png", "textures/late.png"}));
  const auto drawn = store.Load<Sprite>("textures/refs/drawn.png", error);
  ASSERT_NE(drawn, nullptr) << error;
  EXPECT_NE(drawn, drawnLater);
  EXPECT_EQ(drawn->texture->width(), 2);
  EXPECT_EQ(drawn->size().x, 2);

  store.ExpectLate(typeid(Sprite), nullptr);
  EXPECT_EQ(store.waiting_late_paths(), std::vector<std::string>{"textures/late.png"});
  EXPECT_EQ(store.Load<Sprite>("textures/refs/never.png", error), nullptr);
  EXPECT_EQ(error, "missing asset 'textures/refs/never.png'");
  EXPECT_EQ(store.Load<Texture>("textures/late.png", error), late);
}

TEST_F(AssetStoreTest, MeshFilesCarryGeometryAndBlendShapes) {
  std::string error;
  // Flat lists are grouped by kind: 12 numbers make 4 positions, 8 make 4 texture coordinates and
  // 6 indices make 2 triangles. Blend shape deltas go three to a vertex, like the positions.
  const auto mesh = ParseMesh(json::parse(R"({
    "positions": [0,0,0, 1,0,0, 0,1,0, 1,1,0],
    "uvs": [0,0, 1,0, 0,1, 1,1],
    "triangles": [0, 2, 1, 1, 2, 3],
    "blendShapes": [{"name": "Smile", "deltaPositions": [0,0,0, 0,0,0, 0,0.5,0, 0,0.5,0]}]
  })"),
                              error);
  ASSERT_NE(mesh, nullptr) << error;
  EXPECT_EQ(mesh->vertex_count(), 4u);
  EXPECT_EQ(mesh->triangle_count(), 2u);
  ASSERT_EQ(mesh->normals.size(), 4u);  // computed: a flat quad, facing one way
  // The absolute value accepts either side of the quad, so the test fixes the axis of the computed
  // normal and not its sign.
  EXPECT_TRUE(Approximately(glm::abs(mesh->normals[0]), Vec3(0, 0, 1)));
  EXPECT_TRUE(Approximately(mesh->uvs[3], Vec2(1, 1)));
  EXPECT_EQ(mesh->BlendShapeIndex("Smile"), 0);
  EXPECT_TRUE(Approximately(mesh->blendShapes[0].deltaPositions[2], Vec3(0, 0.5f, 0)));
  // Left out of the file, so left empty: normals of the mesh are computed, those of a blend shape
  // are not.
  EXPECT_TRUE(mesh->blendShapes[0].deltaNormals.empty());
}

TEST_F(AssetStoreTest, MeshMistakesSayWhatIsWrong) {
  // Each case breaks one rule, and the message gives the place as a path into the JSON with
  // indices from 0. With a single vertex, 0 is the one valid index, so the 1 at triangles[2] is
  // reported. Counts are given after grouping: four uv numbers are 2 coordinates.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"positions": [0,0,0, 1,0], "triangles": []})",
       "positions: 5 numbers is not a multiple of 3"},
      {R"({"positions": [0,0,0], "triangles": [0, 0, 1]})",
       "triangles[2]: vertex 1 does not exist (the mesh has 1)"},
      {R"({"positions": [0,0,0], "triangles": [0, 0]})",
       "triangles: expected a list of vertex indices, three per triangle"},
      {R"({"positions": [0,0,0], "triangles": [], "normals": [0,1,0, 0,1,0]})",
       "normals: 2 vectors for 1 vertices"},
      {R"({"positions": [0,0,0], "triangles": [], "uvs": [0,0,1,1]})",
       "uvs: 2 coordinates for 1 vertices"},
      {R"({"positions": [0,0,"x"], "triangles": []})",
       "positions[2]: expected a number, got a string"},
      {R"({"positions": [0,0,0], "triangles": [], "blendShapes": [{"name": "A", "deltaPositions": []}]})",
       "blendShapes[0].deltaPositions: 0 vectors for 1 vertices"},
      {R"({"positions": [0,0,0], "triangles": [], "blendShapes": [{"deltaPositions": [0,0,0]}]})",
       "blendShapes[0]: a blend shape needs a \"name\""},
      {R"({"positions": [0,0,0]})", "a mesh needs \"positions\" and \"triangles\""},
      {R"({"positions": [0,0,0], "triangles": [], "indices": []})",
       "unknown key \"indices\" (a mesh has name, positions, normals, uvs, triangles, "
       "blendShapes)"},
      {R"([1, 2])", "a mesh file holds an object, not a list"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(ParseMesh(json::parse(c.json), error), nullptr) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST_F(AssetStoreTest, MaterialsAndSpritesReadTheirFields) {
  files.Write(
      "materials/glass.json",
      R"({"color": "#80ff0040", "texture": "textures/sheet.png", "transparent": true, "unlit": true})");
  files.Write("sprites/icon.json",
              R"({"texture": "textures/sheet.png", "rect": [2, 0, 4, 1], "pivot": [0, 1]})");
  AssetStore store(files.folder());
  std::string error;
  const auto glass = store.Load<Material>("materials/glass.json", error);
  ASSERT_NE(glass, nullptr) << error;
  // The colour is read as two hex digits a channel in the order red, green, blue, alpha: 80 is 128
  // and the final 40 is 64.
  EXPECT_NEAR(glass->color.r, 128.0f / 255.0f, 1e-6);
  EXPECT_NEAR(glass->color.a, 64.0f / 255.0f, 1e-6);
  EXPECT_EQ(glass->blend, BlendMode::Transparent);
  EXPECT_TRUE(glass->unlit);
  EXPECT_EQ(glass->name, "materials/glass.json");

  const auto icon = store.Load<Sprite>("sprites/icon.json", error);
  ASSERT_NE(icon, nullptr) << error;
  // The sprite and the material name the same picture, so they share one texture object.
  EXPECT_EQ(icon->texture, glass->mainTexture);
  // The top row of a 4-row sheet is row 3 counted from the bottom.
  EXPECT_EQ(icon->rect.x, 2);
  // The file counts rows from the top and the sprite from the bottom: texture height 4, less top
  // 0, less height 1, gives 3.
  EXPECT_EQ(icon->rect.y, 3);
  EXPECT_EQ(icon->rect.width, 4);
  EXPECT_EQ(icon->rect.height, 1);
  EXPECT_TRUE(Approximately(icon->pivot, Vec2(0, 1)));
  const Vec4 uv = icon->uvRect();  // u, v, width, height
  // The rectangle divided by the 8 x 4 texture: 2 / 8 and 3 / 4 for the corner, 4 / 8 and 1 / 4
  // for the size.
  EXPECT_TRUE(Approximately(Vec2(uv.x, uv.y), Vec2(0.25f, 0.75f)));
  EXPECT_TRUE(Approximately(Vec2(uv.z, uv.w), Vec2(0.5f, 0.25f)));

  const auto whole = store.Load<Sprite>("textures/sheet.png", error);
  ASSERT_NE(whole, nullptr) << error;
  // A picture loaded directly as a sprite covers the full texture, with no JSON needed.
  EXPECT_EQ(whole->rect.width, 8);
  EXPECT_EQ(whole->rect.height, 4);
}

TEST_F(AssetStoreTest, MaterialSpriteAndFontMistakesNameTheProblem) {
  files.Write("materials/bad_color.json", R"({"color": "red"})");
  files.Write("materials/bad_key.json", R"({"colour": [1, 1, 1]})");
  files.Write("materials/no_texture.json", R"({"texture": "textures/none.png"})");
  files.Write("sprites/outside.json", R"({"texture": "textures/sheet.png", "rect": [6, 0, 4, 4]})");
  files.Write("fonts/fake.ttf", "this is not a font at all");
  AssetStore store(files.folder());
  // Uses the load that takes its type at run time, so that one table can mix types. The last two
  // cases give the same file to two loaders: the requested type decides how it is read, not the
  // extension. In the material without its texture the message nests, from the outer file to the
  // field to the inner cause. The sprite's rectangle fails because 6 + 4 is 10, past the width of
  // 8.
  const struct {
    std::type_index type;
    const char* path;
    const char* error;
  } cases[] = {
      {typeid(Material), "materials/bad_color.json",
       "cannot load material 'materials/bad_color.json': color: expected a colour \"#rrggbb\" or "
       "\"#rrggbbaa\", got \"red\""},
      {typeid(Material), "materials/bad_key.json",
       "cannot load material 'materials/bad_key.json': unknown key \"colour\" (a material has "
       "name, color, texture, transparent, unlit)"},
      {typeid(Material), "materials/no_texture.json",
       "cannot load material 'materials/no_texture.json': texture: missing asset "
       "'textures/none.png'"},
      {typeid(Sprite), "sprites/outside.json",
       "cannot load sprite 'sprites/outside.json': rect: expected [x, y, width, height] inside the "
       "8 x 4 texture"},
      {typeid(Font), "fonts/fake.ttf", "cannot load font 'fonts/fake.ttf': line 1, column "},
      {typeid(Texture), "fonts/fake.ttf", "cannot load texture 'fonts/fake.ttf': not a PNG file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(store.Load(c.type, c.path, error), nullptr) << c.path;
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

TEST_F(AssetStoreTest, BakedFontsCarryTheirGlyphsAndAtlas) {
  // The shipped files are copied, because the store reads nothing outside its own folder. Both go
  // to fonts/, since an atlas is named relative to the content folder and not to the JSON beside
  // it.
  const std::filesystem::path shipped = std::filesystem::path(SUNTAN_SOURCE_DIR) / "content/fonts";
  std::filesystem::create_directories(files.folder() / "fonts");
  for (const char* file : {"DejaVuSans-Bold.json", "DejaVuSans-Bold.png"})
    std::filesystem::copy_file(shipped / file, files.folder() / "fonts" / file);
  AssetStore store(files.folder());
  std::string error;
  const auto font = store.Load<Font>("fonts/DejaVuSans-Bold.json", error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->name, "fonts/DejaVuSans-Bold.json");
  EXPECT_GT(font->pixelSize, 0);
  // Stops the test here if the glyph is absent, as it is dereferenced further down.
  ASSERT_NE(font->Find('A'), nullptr);
  EXPECT_EQ(font->Find(0x4E00), nullptr);
  // Every printable ASCII character the game may write, and ink where 'A' is.
  for (uint32_t c = 32; c < 127; ++c) EXPECT_NE(font->Find(c), nullptr) << c;
  const BakedGlyph& a = *font->Find('A');
  int ink = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) ink += font->Coverage(a.x + x, a.y + y) > 128;
  // More than a quarter of the glyph's box must be well covered. A wrong corner or a flipped atlas
  // row order would be likely to land on emptier pixels.
  EXPECT_GT(ink, a.width * a.height / 4);
  // A negative value draws the pair closer together.
  EXPECT_LT(font->Kerning('A', 'V'), 0);
}

// One damaged font: a label for the failure trace, the full JSON text, and a part of the error it
// must cause. The texts are std::string because most are put together at run time.
struct FontCase {
  const char* name;
  std::string metrics;
  std::string expected;
};

// A damaged font is refused where it is loaded, so --validate names it; no
// drawing ever reads past its atlas.
TEST_F(AssetStoreTest, DamagedFontFilesAreLoadErrors) {
  files.Write("fonts/atlas.png", SolidPng(64, 32, 255, 255, 255));
  // Wraps glyph rows in an otherwise valid 64 x 32 font, so that the rows are the one thing that
  // can be wrong. `more` goes in after the glyph list and has to bring its own leading comma.
  const auto font = [](const std::string& glyphs, const std::string& more = "") {
    return R"({"atlas": "fonts/atlas.png", "pixelSize": 32, "ascent": 30, "descent": -8,
        "glyphs": )" +
           glyphs + more + "}";
  };
  // A row starts with the code point and advance and ends with the box's width, height, x and y.
  // In the first case 60 + 16 is 76, past the width of 64. 18446744073709551615 would turn into -1
  // in a signed 64-bit number, 1e39 is beyond a float, and 1114112 is one past the last code
  // point. The last two cases also have no glyphs, yet expect the complaint about the atlas or the
  // size, which is checked earlier.
  const std::vector<FontCase> cases = {
      {"a glyph past the atlas", font("[[65, 20, 0, -20, 16, 20, 60, 0]]"),
       "glyphs[0]: the glyph's box runs out of the 64 x 32 atlas"},
      {"a negative corner", font("[[65, 20, 0, -20, 16, 20, -1, 0]]"),
       "glyphs[0][6]: expected a whole number from 0 to 64, got -1"},
      {"a size past 64 bits", font("[[65, 20, 0, -20, 16, 18446744073709551615, 0, 0]]"),
       "glyphs[0][5]: expected a whole number from 0 to 32, got 18446744073709551615"},
      {"an infinite advance", font("[[65, 1e39, 0, -20, 16, 20, 0, 0]]"),
       "glyphs[0][1]: expected a number within 128 of 0, got 1e+39"},
      {"code points out of order", font("[[66, 20, 0, 0, 0, 0, 0, 0], [65, 20, 0, 0, 0, 0, 0, 0]]"),
       "glyphs[1]: glyphs go by code point, each once, ascending"},
      {"a code point past Unicode", font("[[1114112, 20, 0, 0, 0, 0, 0, 0]]"),
       "glyphs[0][0]: expected a whole number from 0 to 1114111"},
      {"no glyphs", font("[]"), "glyphs: expected a list of 1 to 65536 glyphs"},
      {"kerning out of order",
       font("[[65, 20, 0, 0, 0, 0, 0, 0]]", R"(, "kerning": [[65, 66, -1], [65, 65, -1]])"),
       "kerning[1]: pairs go by (first, second), each once, ascending"},
      {"a missing atlas",
       R"({"atlas": "fonts/none.png", "pixelSize": 32, "ascent": 30, "descent": -8, "glyphs": []})",
       "atlas: missing asset 'fonts/none.png'"},
      {"a baked size of nothing", R"({"atlas": "fonts/atlas.png", "pixelSize": 0, "ascent": 30,
          "descent": -8, "glyphs": []})",
       "pixelSize: expected the baked size in pixels, 1 to 512"},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    files.Write("fonts/case.json", c.metrics);
    // The same path is rewritten for each case, so a new store makes sure that nothing from the
    // case before is reused.
    AssetStore store(files.folder());
    std::string error;
    EXPECT_EQ(store.Load<Font>("fonts/case.json", error), nullptr);
    EXPECT_THAT(error, HasSubstr(c.expected));
  }
  // The TrueType file itself is no longer a font the game reads.
  std::filesystem::copy_file(
      std::filesystem::path(SUNTAN_SOURCE_DIR) / "tools/fonts/DejaVuSans-Bold.ttf",
      files.folder() / "fonts/bold.ttf");
  AssetStore store(files.folder());
  std::string error;
  EXPECT_EQ(store.Load<Font>("fonts/bold.ttf", error), nullptr);
  EXPECT_THAT(error, HasSubstr("bake it with tools/bake_font"));
}

// The pictures a scene names, through the files it names, decode on a worker
// ahead of their loads, or in steps on the caller's thread where there are no
// threads (the page); what a load gives is the same with it or without it,
// errors and the budget included, also when the steps were cut short.
TEST_F(AssetStoreTest, APrefetchHandsLoadsWhatTheyWouldHaveDecodedThemselves) {
  for (const char* name : {"a", "b", "c"})
    files.Write(std::string("textures/") + name + ".png", SolidPng(256, 256, 1, 2, 3));
  files.Write("textures/bad.png", "not a picture");
  files.Write("materials/a.json", R"({"texture": "textures/a.png"})");
  files.Write("levels/list.json", R"({"levels": [{"pictures": ["textures/b.png"]}]})");
  files.Write("scenes/one.json", R"({"material": "materials/a.json",
      "more": {"$include": "levels/list.json#/levels"}, "broken": "textures/bad.png",
      "big": "textures/c.png", "missing": "textures/none.png", "outside": "../x.png"})");
  struct Loaded {
    std::vector<std::string> errors;
    std::vector<Color> colours;
    size_t used = 0;
  };
  enum class Ahead { None, Worker, Steps, StepsCutShort };
  const auto load = [&](const Ahead ahead) {
    AssetStore store(files.folder());
    store.set_budget(size_t{5} << 17);  // two of the three pictures
    if (ahead == Ahead::Worker) {
      store.Prefetch({"scenes/one.json"}, false);
      EXPECT_EQ(store.WaitForPrefetch(), 4u);  // a, b, bad and c, which does not fit
    } else if (ahead != Ahead::None) {
      store.Prefetch({"scenes/one.json"}, true);
      // When no time is given, the walk a file read or a name looked up a
      // step (the scene, the material and its picture, the list and its
      // picture, the scene's four other names), then a file decoded a step.
      int steps = 1;
      while (!store.PrefetchStep(0) && (ahead == Ahead::Steps || steps < 2)) ++steps;
      EXPECT_EQ(steps, ahead == Ahead::Steps ? 9 + 4 : 2);
    }
    Loaded loaded;
    std::string error;
    const auto material = store.Load<Material>("materials/a.json", error);
    loaded.colours.push_back(material ? material->mainTexture->GetPixel(3, 3) : Color());
    for (const char* path : {"textures/b.png", "textures/bad.png", "textures/c.png",
                             "textures/rows.png", "textures/none.png"}) {
      const auto texture = store.Load<Texture>(path, error);
      loaded.colours.push_back(texture ? texture->GetPixel(0, 0) : Color());
      loaded.errors.push_back(texture ? std::string() : error);
    }
    loaded.used = store.budget_used();
    return loaded;
  };
  const Loaded alone = load(Ahead::None);
  for (const Ahead way : {Ahead::Worker, Ahead::Steps, Ahead::StepsCutShort}) {
    SCOPED_TRACE(static_cast<int>(way));
    const Loaded ahead = load(way);
    EXPECT_EQ(ahead.colours, alone.colours);
    EXPECT_EQ(ahead.errors, alone.errors);
    EXPECT_EQ(ahead.used, alone.used);
  }
  EXPECT_THAT(alone.errors[2], HasSubstr("memory left to content"));
  EXPECT_THAT(alone.errors[1], HasSubstr("textures/bad.png"));
}

// A file that comes after the first frame (the browser's second download):
// its load gives an empty asset at once, which is the same object once the
// file is there and has arrived; what is still missing waits, and a damaged
// late file is an error that names it.
TEST_F(AssetStoreTest, LateFilesStandInEmptyAndAreFilledInPlaceWhenTheyCome) {
  files.Write("materials/late.json", R"({"texture": "textures/late.png"})");
  AssetStore store(files.folder());
  store.ExpectLate({"textures/late.png", "./meshes/late.glb", "textures/broken.png"});
  std::string error;
  const auto material = store.Load<Material>("materials/late.json", error);
  ASSERT_NE(material, nullptr) << error;
  const std::shared_ptr<Texture> texture = material->mainTexture;
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 1);
  // A picture shown whole (a level's reference picture) takes its size when
  // it comes; the sprite was made from the stand-in.
  const auto sprite = store.Load<Sprite>("textures/late.png", error);
  ASSERT_NE(sprite, nullptr) << error;
  EXPECT_EQ(sprite->texture, texture);
  const auto mesh = store.Load<Mesh>("meshes/late.glb", error);
  ASSERT_NE(mesh, nullptr) << error;
  EXPECT_TRUE(mesh->indices.empty());
  EXPECT_EQ(mesh->name, "meshes/late.glb");
  EXPECT_NE(store.Load<Texture>("textures/broken.png", error), nullptr);
  EXPECT_EQ(store.Load<Texture>("textures/never.png", error), nullptr);
  EXPECT_THAT(error, HasSubstr("textures/never.png"));
  EXPECT_TRUE(store.ArriveLate().empty());  // nothing has come yet
  EXPECT_EQ(store.waiting_late(), 3u);

  files.Write("textures/late.png", SolidPng(8, 4, 10, 20, 30));
  files.Write("textures/broken.png", "not a picture");
  // In stretches (the page fills one file a frame or so): the first file
  // that is there comes in each stretch, the missing mesh is passed over.
  bool through = true;
  EXPECT_TRUE(store.ArriveLate(0, through).empty());
  EXPECT_FALSE(through);
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(sprite->size(), Vec2(8, 4));
  EXPECT_EQ(sprite->uvRect(), Vec4(0, 0, 1, 1));
  EXPECT_EQ(store.waiting_late(), 2u);
  const std::vector<std::string> errors = store.ArriveLate(0, through);
  EXPECT_TRUE(through);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("cannot load texture 'textures/broken.png'"));
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->GetPixel(0, 0), Color(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1));
  EXPECT_EQ(texture->name(), "textures/late.png");
  EXPECT_EQ(store.Load<Texture>("textures/late.png", error), texture);
  EXPECT_EQ(store.budget_used(), texture->byte_size());
  EXPECT_EQ(store.waiting_late(), 1u);  // the mesh
}

std::string ShippedFile(const std::string& relative) {
  std::ifstream in(std::filesystem::path(SUNTAN_SOURCE_DIR) / "content" / relative,
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using Corner = std::tuple<float, float, float, float, float>;
Corner CornerOf(const Mesh& mesh, uint32_t v) {
  return {mesh.positions[v].x, mesh.positions[v].y, mesh.positions[v].z, mesh.uvs[v].x,
          mesh.uvs[v].y};
}

// The female body's lower-detail copy that the page carries in its first
// part: the full body's draw list over a subset of its vertices, each with
// the same attributes, so that the first frame draws what the full one does.
TEST_F(AssetStoreTest, TheBodysLowerDetailCopyIsItsDrawListOverItsOwnVertices) {
  std::string error;
  const auto full = DecodeGlbMesh(ShippedFile("meshes/body_female.glb"), error);
  ASSERT_NE(full, nullptr) << error;
  const auto copy = DecodeGlbMesh(ShippedFile("meshes/body_female.first.glb"), error);
  ASSERT_NE(copy, nullptr) << error;
  ASSERT_FALSE(full->drawIndices.empty());
  EXPECT_LT(copy->positions.size(), full->positions.size() / 3);
  std::vector<Corner> all;
  for (uint32_t v = 0; v < full->positions.size(); ++v) all.push_back(CornerOf(*full, v));
  std::sort(all.begin(), all.end());
  for (uint32_t v = 0; v < copy->positions.size(); ++v)
    ASSERT_TRUE(std::binary_search(all.begin(), all.end(), CornerOf(*copy, v))) << v;
  EXPECT_EQ(copy->blendShapes.size(), full->blendShapes.size());
  const auto triangles = [](const Mesh& mesh, const std::vector<uint32_t>& list) {
    std::vector<std::array<Corner, 3>> out;
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      std::array<Corner, 3> c = {CornerOf(mesh, list[t]), CornerOf(mesh, list[t + 1]),
                                 CornerOf(mesh, list[t + 2])};
      std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
      out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(triangles(*copy, copy->indices), triangles(*full, full->drawIndices));
}

// Where a late file has a lower-detail copy beside it, the copy stands in
// (and is counted as such) until the file comes; what was prepared from the
// copy is prepared again from the full mesh then.
TEST_F(AssetStoreTest, ALateMeshWithALowerCopyStandsInAsTheCopyUntilItComes) {
  files.Write("meshes/body.first.glb", ShippedFile("meshes/body_female.first.glb"));
  AssetStore store(files.folder());
  store.ExpectLate({"meshes/body.glb", "meshes/other.glb"});
  std::string error;
  const auto mesh = store.Load<Mesh>("meshes/body.glb", error);
  ASSERT_NE(mesh, nullptr) << error;
  const size_t copyVertices = mesh->positions.size();
  EXPECT_GT(copyVertices, 1000u);
  EXPECT_EQ(mesh->name, "meshes/body.glb");
  const auto other = store.Load<Mesh>("meshes/other.glb", error);
  ASSERT_NE(other, nullptr) << error;
  EXPECT_TRUE(other->indices.empty());  // no copy: empty as before
  EXPECT_EQ(store.waiting_late(), 2u);
  EXPECT_EQ(store.lower_copies_waiting(), 1u);

  MeshDerivedData::HoldBackBuilds(true);
  int built = 0;
  mesh->PrepareDerived<int>("count", [&built, &mesh] {
    ++built;
    return std::make_shared<const int>(static_cast<int>(mesh->positions.size()));
  });
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack());
  files.Write("meshes/body.glb", ShippedFile("meshes/body_female.glb"));
  EXPECT_TRUE(store.ArriveLate().empty());
  EXPECT_GT(mesh->positions.size(), copyVertices * 3);
  EXPECT_EQ(store.lower_copies_waiting(), 0u);
  EXPECT_EQ(store.waiting_late(), 1u);
  // Prepared again for the full body, and built between frames, not by its user.
  EXPECT_TRUE(mesh->derived.Has("count", mesh->positions.size(), mesh->indices.size()));
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack());
  MeshDerivedData::HoldBackBuilds(false);
  EXPECT_EQ(built, 2);
  const auto value = mesh->Derived<int>("count", [] { return std::make_shared<const int>(-1); });
  EXPECT_EQ(*value, static_cast<int>(mesh->positions.size()));
}

}  // namespace
}  // namespace suntan::testing
