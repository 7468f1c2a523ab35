#include "platform/content/gltf_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "platform/content/asset_loaders.h"
#include "platform/content/asset_store.h"
#include "support/glb_fixture.h"
#include "temp_content.h"

namespace suntan::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The files come from tools/make_gltf_test_files.py.
std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(SUNTAN_TEST_DATA) + "/gltf/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class GltfMeshTest : public ::testing::Test {
 protected:
  std::shared_ptr<Mesh> Load(const std::string& name, std::string& error) {
    files.Write("meshes/" + name, DataFile(name));
    return store.Load<Mesh>("meshes/" + name, error);
  }

  TempContent files;
  AssetStore store{files.folder()};
};

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(GltfMeshTest, AQuadComesBackInOurSpaceWithItsFrontFacesClockwise) {
  std::string error;
  const auto mesh = Load("quad.glb", error);
  ASSERT_NE(mesh, nullptr) << error;
  EXPECT_EQ(mesh->name, "meshes/quad.glb");
  ASSERT_EQ(mesh->vertex_count(), 4u);
  ExpectNear(mesh->positions[0], {-1, 0, 0});
  ExpectNear(mesh->positions[2], {1, 1, 0});
  ExpectNear(mesh->normals[1], {0, 0, -1});
  EXPECT_EQ(mesh->uvs[0], Vec2(0, 0));  // v = 0 along the bottom edge, as the script wrote it
  EXPECT_EQ(mesh->uvs[2], Vec2(1, 1));
  EXPECT_THAT(mesh->indices, ElementsAre(0, 3, 2, 0, 2, 1));
  EXPECT_TRUE(mesh->blendShapes.empty());

  // The front is where the normal points: the runtime's own quad winds the same way.
  const Mesh reference = Mesh::Quad(2, 1);
  const Vec3 ours =
      glm::cross(mesh->positions[3] - mesh->positions[0], mesh->positions[2] - mesh->positions[0]);
  const Vec3 theirs = glm::cross(
      reference.positions[reference.indices[1]] - reference.positions[reference.indices[0]],
      reference.positions[reference.indices[2]] - reference.positions[reference.indices[0]]);
  EXPECT_GT(glm::dot(glm::normalize(ours), glm::normalize(theirs)), 0.99f);
}

TEST_F(GltfMeshTest, MorphTargetsBecomeNamedBlendShapesWeighted0To100) {
  // The quantized file keeps 16-bit positions scaled by its node and stores
  // the blend shape that moves two corners as a sparse list; the packed file
  // is the quantized one with every view through the mesh codecs, as the
  // game's own meshes are.
  for (const char* file : {"quad_morph.glb", "quad_quantized.glb", "quad_packed.glb"}) {
    SCOPED_TRACE(file);
    std::string error;
    const auto mesh = Load(file, error);
    ASSERT_NE(mesh, nullptr) << error;
    ASSERT_EQ(mesh->blendShapes.size(), 2u);
    EXPECT_EQ(mesh->BlendShapeIndex("Lift"), 0);
    EXPECT_EQ(mesh->BlendShapeIndex("Widen"), 1);
    ASSERT_EQ(mesh->blendShapes[1].deltaPositions.size(), 4u);
    ExpectNear(mesh->blendShapes[1].deltaPositions[1], {0.25f, 0, 0});  // X mirrored back

    std::vector<Vec3> positions, normals;
    mesh->Morph({100, 50}, positions, normals);
    ExpectNear(positions[2], {1.125f, 1.5f, 0});
    ExpectNear(positions[0], {-1.125f, 0, 0});
    ExpectNear(normals[0], {0, 0, -1});
  }
}

TEST_F(GltfMeshTest, MorphTargetsWithoutNamesAreNamedByTheirPlace) {
  std::string error;
  const auto mesh = Load("quad_morph_unnamed.glb", error);
  ASSERT_NE(mesh, nullptr) << error;
  ASSERT_EQ(mesh->blendShapes.size(), 2u);
  EXPECT_EQ(mesh->BlendShapeIndex("Shape 0"), 0);
  EXPECT_EQ(mesh->BlendShapeIndex("Shape 1"), 1);
}

TEST_F(GltfMeshTest, NodePlacementAndMissingNormalsAreFilledIn) {
  std::string error;
  const auto moved = Load("quad_moved.glb", error);
  ASSERT_NE(moved, nullptr) << error;
  // The node moves it +1 along glTF's X, which is our -X.
  ExpectNear(moved->positions[0], {-2, 2, 0});

  const auto bare = Load("quad_no_normals.glb", error);
  ASSERT_NE(bare, nullptr) << error;
  ASSERT_EQ(bare->normals.size(), 4u);
  ExpectNear(bare->normals[3], {0, 0, -1});
}

// Each triangle as its corners, turned to start at the smallest: the same
// triangles with the same winding compare equal however a writer numbered
// and ordered them.
std::vector<std::array<std::array<float, 3>, 3>> Triangles(const Mesh& mesh) {
  std::vector<std::array<std::array<float, 3>, 3>> out;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    std::array<std::array<float, 3>, 3> t;
    for (int k = 0; k < 3; ++k) {
      const Vec3& p = mesh.positions[mesh.indices[i + k]];
      t[k] = {p.x, p.y, p.z};
    }
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(GltfMeshTest, AStripGivesBackTheTrianglesOfTheListWithTheirWinding) {
  std::string error;
  const auto list = Load("sheet.glb", error);
  ASSERT_NE(list, nullptr) << error;
  const auto strip = Load("sheet_strip.glb", error);
  ASSERT_NE(strip, nullptr) << error;
  EXPECT_EQ(strip->triangle_count(), 40u);
  EXPECT_EQ(Triangles(*strip), Triangles(*list));

  // Packed, the strip's indices go through the index codec; its positions
  // are on the 16-bit grid, so they match within a step.
  const auto packed = Load("sheet_strip_packed.glb", error);
  ASSERT_NE(packed, nullptr) << error;
  ASSERT_EQ(packed->indices, strip->indices);
  for (size_t i = 0; i < packed->positions.size(); ++i)
    EXPECT_LT(glm::distance(packed->positions[i], strip->positions[i]), 1e-4f) << i;
}

// The bodies draw a coarser list over their own vertices; its open edges (the
// cut-away underside, the neck) are the full list's, so the outline holds.
TEST(GltfMeshDrawListTest, TheBodiesDrawFewerTrianglesOverTheSameVerticesAndTheSameBorder) {
  AssetStore store{std::string(SUNTAN_SOURCE_DIR) + "/content"};
  const auto edges = [](const std::vector<uint32_t>& list) {
    std::map<std::pair<uint32_t, uint32_t>, int> count;
    for (size_t t = 0; t + 2 < list.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        const uint32_t a = list[t + e], b = list[t + (e + 1) % 3];
        ++count[{std::min(a, b), std::max(a, b)}];
      }
    return count;
  };
  for (const char* body : {"meshes/body_female.glb", "meshes/body_male.glb"}) {
    SCOPED_TRACE(body);
    std::string error;
    const auto mesh = store.Load<Mesh>(body, error);
    ASSERT_NE(mesh, nullptr) << error;
    const size_t coarse = mesh->drawIndices.size() / 3;
    EXPECT_EQ(mesh->drawIndices.size() % 3, 0u);
    EXPECT_GT(coarse, mesh->triangle_count() / 8);
    EXPECT_LT(coarse, mesh->triangle_count() / 3);
    EXPECT_LT(*std::max_element(mesh->drawIndices.begin(), mesh->drawIndices.end()),
              mesh->vertex_count());
    const auto full = edges(mesh->indices), drawn = edges(mesh->drawIndices);
    size_t border = 0;
    for (const auto& [edge, uses] : full) {
      if (uses != 1) continue;
      ++border;
      EXPECT_EQ(drawn.count(edge), 1u) << edge.first << "-" << edge.second;
    }
    EXPECT_GT(border, 0u);
    // Front faces stay front faces: each coarse triangle faces the way its
    // corners' normals do.
    size_t turned = 0;
    for (size_t t = 0; t < mesh->drawIndices.size(); t += 3) {
      const uint32_t* i = &mesh->drawIndices[t];
      const Vec3 face = glm::cross(mesh->positions[i[1]] - mesh->positions[i[0]],
                                   mesh->positions[i[2]] - mesh->positions[i[0]]);
      const Vec3 normal = mesh->normals[i[0]] + mesh->normals[i[1]] + mesh->normals[i[2]];
      if (glm::dot(face, normal) < 0) ++turned;
    }
    EXPECT_LT(turned, coarse / 100);
  }
  std::string error;
  const auto small = store.Load<Mesh>("meshes/lounger.glb", error);
  ASSERT_NE(small, nullptr) << error;
  EXPECT_TRUE(small->drawIndices.empty());
}

TEST_F(GltfMeshTest, BrokenFilesAreTurnedDownNamingTheFileAndTheFault) {
  files.Write("meshes/text.glb", "{\"positions\": [0, 0, 0]}");
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"broken_no_position.glb", "primitive 0: missing the POSITION attribute"},
      {"broken_index.glb", "indices[5]: vertex 7 does not exist (the primitive has 4)"},
      {"broken_morph_length.glb", "morph target 1 ('Widen') POSITION: 3 elements for 4 vertices"},
      {"broken_overrun.glb", "POSITION: the data runs past the end of its buffer"},
      {"broken_truncated.glb", "not a readable glTF binary"},
      {"broken_packed_stream.glb", "buffer view 0 (compressed): the vertex stream"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Load(c.file, error), nullptr) << c.file;
    EXPECT_THAT(error,
                AllOf(HasSubstr(std::string("'meshes/") + c.file + "'"), HasSubstr(c.reason)))
        << c.file;
  }
  std::string error;
  EXPECT_EQ(store.Load<Mesh>("meshes/text.glb", error), nullptr);
  EXPECT_THAT(error, AllOf(HasSubstr("meshes/text.glb"), HasSubstr("not a readable glTF binary")));
}

// Every attribute the game reads is checked once unpacked, number by number:
// an infinite texture coordinate would become a texel index no int holds.
TEST(GltfMeshHostileTest, EveryAttributeMustBeFiniteAndInRange) {
  using testing_support::QuadGlb;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto uvs = [](float bad) { return std::vector<float>{0, 0, 1, 0, 1, bad, 0, 1}; };
  const auto vec3s = [](float bad) {
    return std::vector<float>{0, 0, 1, 0, 0, 1, 0, bad, 1, 0, 0, 1};
  };
  const auto morph = [](QuadGlb& q, int position, int normal) {
    nlohmann::json target = {{"POSITION", position}};
    if (normal >= 0) target["NORMAL"] = normal;
    q.gltf["meshes"][0]["primitives"][0]["targets"] = nlohmann::json::array({target});
  };
  const struct {
    const char* name;
    std::function<void(QuadGlb&)> damage;
    const char* reason;  // empty: read
  } cases[] = {
      {"texture coordinates in range",
       [&](QuadGlb& q) { q.attributes()["TEXCOORD_0"] = q.AddFloats(uvs(2.5f), "VEC2"); }, ""},
      {"an infinite texture coordinate",
       [&](QuadGlb& q) { q.attributes()["TEXCOORD_0"] = q.AddFloats(uvs(inf), "VEC2"); },
       "the texture coordinate of vertex 2 is not a finite number"},
      {"a texture coordinate no texel index holds",
       [&](QuadGlb& q) { q.attributes()["TEXCOORD_0"] = q.AddFloats(uvs(1e30f), "VEC2"); },
       "the texture coordinate of vertex 2"},
      {"a normal that is not a number",
       [&](QuadGlb& q) { q.attributes()["NORMAL"] = q.AddFloats(vec3s(nan), "VEC3"); },
       "the normal of vertex 2 is not a finite number"},
      {"a position far past the world",
       [&](QuadGlb& q) { q.attributes()["POSITION"] = q.AddFloats(vec3s(1e30f), "VEC3"); },
       "the position of vertex 2 is not a finite number"},
      {"an infinite blend-shape move",
       [&](QuadGlb& q) { morph(q, q.AddFloats(vec3s(-inf), "VEC3"), -1); },
       "moves a vertex by a number that is not finite"},
      {"an out-of-range blend-shape move",
       [&](QuadGlb& q) { morph(q, q.AddFloats(vec3s(1e30f), "VEC3"), -1); },
       "the move of vertex 2 is not a finite number"},
      {"an infinite move of a normal",
       [&](QuadGlb& q) {
         morph(q, q.AddFloats(vec3s(0), "VEC3"), q.AddFloats(vec3s(inf), "VEC3"));
       },
       "the normal's move of vertex 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuadGlb quad;
    c.damage(quad);
    std::string error;
    const auto mesh = DecodeGlbMesh(quad.bytes(), error);
    if (*c.reason == '\0') {
      EXPECT_NE(mesh, nullptr) << error;
      continue;
    }
    EXPECT_EQ(mesh, nullptr);
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
}

// Files a hostile hand could make, each refused (or read, where the fault is
// in a part the game never reads) without writing or reading past a buffer
// and before allocating what it claims: the sanitizer build holds them to it.
TEST(GltfMeshHostileTest, RangesThatWrapOrRunPastTheirBufferAreRefused) {
  using testing_support::QuadGlb;
  const uint64_t wraps = (~uint64_t{0}) / 3 + 1;  // times 3 wraps to a small number
  const struct {
    const char* name;
    std::function<void(QuadGlb&)> damage;
    const char* reason;
  } cases[] = {
      {"a count whose size wraps", [&](QuadGlb& q) { q.gltf["accessors"][0]["count"] = wraps; },
       "runs past the end"},
      {"an offset just short of wrapping",
       [](QuadGlb& q) { q.gltf["accessors"][0]["byteOffset"] = ~uint64_t{0} - 7; },
       "runs past the end"},
      {"a view past its buffer",
       [](QuadGlb& q) { q.gltf["bufferViews"][0]["byteOffset"] = uint64_t{1} << 40; },
       "runs past the end of its buffer"},
      {"2^40 zeros with no view",
       [](QuadGlb& q) {
         q.gltf["accessors"][0].erase("bufferView");
         q.gltf["accessors"][0]["count"] = uint64_t{1} << 40;
       },
       "more than the file's"},
      {"a 32-bit index count that wraps",
       [](QuadGlb& q) { q.gltf["accessors"][1]["count"] = (uint64_t{1} << 32) + 3; },
       "runs past the end"},
      {"a stride shorter than an element",
       [](QuadGlb& q) { q.gltf["bufferViews"][0]["byteStride"] = 4; }, "less than the 12"},
      {"a sparse count of -1",
       [](QuadGlb& q) {
         q.gltf["accessors"][0]["sparse"] = {
             {"count", -1},
             {"indices", {{"bufferView", 1}, {"componentType", 5123}}},
             {"values", {{"bufferView", 0}}}};
       },
       "sparse"},
      {"10^9 sparse changes from 1 KB",
       [](QuadGlb& q) {
         q.gltf["accessors"][0].erase("bufferView");
         q.gltf["accessors"][0]["count"] = 1000000000;
         q.gltf["accessors"][0]["sparse"] = {
             {"count", 1000000000},
             {"indices", {{"bufferView", 1}, {"componentType", 5123}}},
             {"values", {{"bufferView", 0}}}};
       },
       "more than the file's"},
      {"a translation of 1e39",
       [](QuadGlb& q) {
         q.gltf["nodes"][0]["translation"] = {1e39, 0, 0};
       },
       "not a finite point once its node places it"},
      {"extras 100,000 deep",
       [](QuadGlb& q) {
         std::string deep(100000, '[');
         deep += std::string(100000, ']');
         q.gltf["meshes"][0]["extras"] = "@";
         const std::string text = q.gltf.dump();
         q.gltf = nlohmann::json::object();
         q.bin += std::string();  // the JSON below is spliced in by hand
         q.gltf["spliced"] =
             text.substr(0, text.find("\"@\"")) + deep + text.substr(text.find("\"@\"") + 3);
       },
       "nested deeper than 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuadGlb quad;
    c.damage(quad);
    const std::string bytes = quad.gltf.contains("spliced")
                                  ? testing_support::Glb(quad.gltf["spliced"], quad.bin)
                                  : quad.bytes();
    std::string error;
    EXPECT_EQ(DecodeGlbMesh(bytes, error), nullptr);
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
}

// The reader takes the document's objects as they stand: a member missing or
// of the wrong kind is named with the object it is in, and data the file
// does not hold itself is never fetched.
TEST(GltfMeshHostileTest, MalformedObjectsAreTurnedDownNamingTheObject) {
  using testing_support::QuadGlb;
  const struct {
    const char* name;
    std::function<void(QuadGlb&)> damage;
    const char* reason;
  } cases[] = {
      {"no asset", [](QuadGlb& q) { q.gltf.erase("asset"); }, "no 'asset' object"},
      {"an accessor without its component type",
       [](QuadGlb& q) { q.gltf["accessors"][1].erase("componentType"); },
       "accessor 1: 'componentType' is missing"},
      {"a negative count", [](QuadGlb& q) { q.gltf["accessors"][0]["count"] = -4; },
       "accessor 0: 'count' is not a whole number of 0 or more"},
      {"a type no accessor has", [](QuadGlb& q) { q.gltf["accessors"][0]["type"] = "VEC5"; },
       "accessor 0: 'type' is not a glTF accessor type"},
      {"a view that is a number", [](QuadGlb& q) { q.gltf["bufferViews"][1] = 7; },
       "buffer view 1 is not an object"},
      {"an odd stride", [](QuadGlb& q) { q.gltf["bufferViews"][0]["byteStride"] = 14; },
       "buffer view 0: 'byteStride' is not a multiple of 4"},
      {"a buffer in another file",
       [](QuadGlb& q) { q.gltf["buffers"][0]["uri"] = "../../secret.bin"; },
       "buffer 0: 'uri' names data outside the file"},
      {"a buffer longer than the chunk",
       [](QuadGlb& q) { q.gltf["buffers"][0]["byteLength"] = 4096; },
       "buffer 0: 'byteLength' is more than the binary chunk holds"},
      {"an attribute named by text", [](QuadGlb& q) { q.attributes()["POSITION"] = "0"; },
       "mesh 0 primitive 0: 'attributes' names an accessor"},
      {"an index past what an int holds",
       [](QuadGlb& q) { q.gltf["meshes"][0]["primitives"][0]["indices"] = uint64_t{1} << 33; },
       "mesh 0 primitive 0: 'indices' is not a whole number that an int holds"},
      {"a sparse list without its values",
       [](QuadGlb& q) {
         q.gltf["accessors"][0]["sparse"] = {
             {"count", 1}, {"indices", {{"bufferView", 1}, {"componentType", 5123}}}};
       },
       "accessor 0 sparse: 'values' is not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuadGlb quad;
    c.damage(quad);
    std::string error;
    EXPECT_EQ(DecodeGlbMesh(quad.bytes(), error), nullptr);
    EXPECT_THAT(error, AllOf(HasSubstr("not a readable glTF binary"), HasSubstr(c.reason)));
  }
}

TEST(GltfMeshHostileTest, ImagesAndMaterialsAreNeverDecoded) {
  // A hundred pictures that claim to be huge and a view far past the end:
  // the geometry is all the game reads, so the mesh loads as if they were
  // not there.
  testing_support::QuadGlb quad;
  quad.gltf["bufferViews"].push_back(
      {{"buffer", 0}, {"byteOffset", uint64_t{1} << 40}, {"byteLength", 4096}});
  for (int i = 0; i < 100; ++i)
    quad.gltf["images"].push_back({{"bufferView", 2}, {"mimeType", "image/png"}});
  quad.gltf["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
  quad.gltf["textures"] = {{{"source", 0}}};
  quad.gltf["meshes"][0]["primitives"][0]["material"] = 0;
  std::string error;
  const auto mesh = DecodeGlbMesh(quad.bytes(), error);
  ASSERT_NE(mesh, nullptr) << error;
  EXPECT_EQ(mesh->vertex_count(), 4u);
}

TEST(GltfMeshHostileTest, AMeshLargerThanTheMemoryLeftIsRefusedBeforeItIsBuilt) {
  // One small accessor behind many primitives: each is cheap in the file,
  // not in memory.
  testing_support::QuadGlb quad;
  for (int i = 0; i < 40; ++i)
    quad.gltf["meshes"][0]["primitives"].push_back(quad.gltf["meshes"][0]["primitives"][0]);
  std::string error;
  ASSERT_NE(DecodeGlbMesh(quad.bytes(), error), nullptr) << error;
  EXPECT_EQ(DecodeGlbMesh(quad.bytes(), error, 2000), nullptr);
  EXPECT_THAT(error, HasSubstr("memory left to content"));
}

}  // namespace
}  // namespace suntan::testing
