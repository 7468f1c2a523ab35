// tools/pack_glb against the game's own reader: a mesh packed and read back
// is the mesh that went in, whatever order the packer gives its triangles
// and vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/content/gltf_mesh.h"

namespace suntan::testing {
namespace {

void Append(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}

// A plain .glb as the content scripts write one: positions as 16-bit whole
// numbers that the node's scale undoes, texture coordinates as floats on a
// 2^-10 grid, the triangles as a list in no useful order.
std::string PlainGrid(uint32_t side, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> number(size_t{side} * side);
  for (uint32_t i = 0; i < number.size(); ++i) number[i] = i;
  std::shuffle(number.begin(), number.end(), random);
  std::vector<int16_t> positions(number.size() * 4, 0);
  std::vector<float> uvs(number.size() * 2);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      const uint32_t v = number[y * side + x];
      positions[v * 4 + 0] = static_cast<int16_t>(x * 7);
      positions[v * 4 + 1] = static_cast<int16_t>((x * y) % 13);
      positions[v * 4 + 2] = static_cast<int16_t>(y * 7);
      uvs[v * 2 + 0] = static_cast<float>(x * 3) / 1024.0f;
      uvs[v * 2 + 1] = static_cast<float>(y * 3) / 1024.0f;
    }
  std::vector<std::array<uint16_t, 3>> triangles;
  for (uint32_t y = 0; y + 1 < side; ++y)
    for (uint32_t x = 0; x + 1 < side; ++x) {
      const auto at = [&](uint32_t dx, uint32_t dy) {
        return static_cast<uint16_t>(number[(y + dy) * side + x + dx]);
      };
      triangles.push_back({at(0, 0), at(1, 0), at(0, 1)});
      triangles.push_back({at(1, 0), at(1, 1), at(0, 1)});
    }
  std::shuffle(triangles.begin(), triangles.end(), random);
  std::string bin;
  Append(bin, positions.data(), positions.size() * 2);
  const size_t uvAt = bin.size();
  Append(bin, uvs.data(), uvs.size() * 4);
  const size_t indexAt = bin.size();
  Append(bin, triangles.data(), triangles.size() * 6);
  bin.append(-bin.size() % 4, '\0');
  const auto count = number.size();
  const auto top = static_cast<double>(side * 7);
  nlohmann::json doc = {
      {"asset", {{"version", "2.0"}}},
      {"extensionsUsed", {"KHR_mesh_quantization"}},
      {"extensionsRequired", {"KHR_mesh_quantization"}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"mesh", 0}, {"scale", {0.001, 0.001, 0.001}}}}},
      {"meshes",
       {{{"primitives",
          {{{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}}}, {"indices", 2}, {"mode", 4}}}}}}},
      {"buffers", {{{"byteLength", bin.size()}}}},
      {"bufferViews",
       {{{"buffer", 0},
         {"byteOffset", 0},
         {"byteLength", uvAt},
         {"byteStride", 8},
         {"target", 34962}},
        {{"buffer", 0},
         {"byteOffset", uvAt},
         {"byteLength", indexAt - uvAt},
         {"byteStride", 8},
         {"target", 34962}},
        {{"buffer", 0},
         {"byteOffset", indexAt},
         {"byteLength", triangles.size() * 6},
         {"target", 34963}}}},
      {"accessors",
       {{{"bufferView", 0},
         {"componentType", 5122},
         {"count", count},
         {"type", "VEC3"},
         {"min", {0.0, 0.0, 0.0}},
         {"max", {top, 12.0, top}}},
        {{"bufferView", 1}, {"componentType", 5126}, {"count", count}, {"type", "VEC2"}},
        {{"bufferView", 2},
         {"componentType", 5123},
         {"count", triangles.size() * 3},
         {"type", "SCALAR"}}}}};
  std::string text = doc.dump();
  text.append(-text.size() % 4, ' ');
  std::string out;
  const auto u32 = [&](uint32_t v) { Append(out, &v, 4); };
  u32(0x46546C67);
  u32(2);
  u32(static_cast<uint32_t>(28 + text.size() + bin.size()));
  u32(static_cast<uint32_t>(text.size()));
  u32(0x4E4F534A);
  out += text;
  u32(static_cast<uint32_t>(bin.size()));
  u32(0x004E4942);
  out += bin;
  return out;
}

std::string Packed(const std::string& plain, const std::string& name,
                   const std::string& option = "") {
  const std::string in = ::testing::TempDir() + name + ".glb";
  std::ofstream(in, std::ios::binary) << plain;
  std::string out;
  FILE* pipe = popen((std::string(PACK_GLB) + " " + option + " < " + in).c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : std::string();
}

using Corner = std::tuple<float, float, float, float, float>;

// Each triangle as its three corners, turned to start at the least, and
// the triangles sorted: the same shape gives the same list.
std::vector<std::array<Corner, 3>> Shape(const Mesh& mesh,
                                         const std::vector<uint32_t>* list = nullptr) {
  const std::vector<uint32_t>& indices = list ? *list : mesh.indices;
  std::vector<std::array<Corner, 3>> out;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    std::array<Corner, 3> c;
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = indices[t + k];
      c[k] = {mesh.positions[v].x, mesh.positions[v].y, mesh.positions[v].z, mesh.uvs[v].x,
              mesh.uvs[v].y};
    }
    const size_t least = static_cast<size_t>(std::min_element(c.begin(), c.end()) - c.begin());
    std::rotate(c.begin(), c.begin() + static_cast<long>(least), c.end());
    out.push_back(c);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PackGlbTest, APackedMeshReadsBackAsTheSameTriangles) {
  for (const uint32_t side : {3u, 24u, 90u}) {
    const std::string plain = PlainGrid(side, side);
    const std::string packed = Packed(plain, "grid" + std::to_string(side));
    ASSERT_FALSE(packed.empty()) << side;
    std::string error;
    const auto before = DecodeGlbMesh(plain, error);
    ASSERT_NE(before, nullptr) << error;
    const auto after = DecodeGlbMesh(packed, error);
    ASSERT_NE(after, nullptr) << side << ": " << error;
    EXPECT_EQ(after->positions.size(), before->positions.size());
    EXPECT_EQ(after->indices.size(), before->indices.size());
    // The codecs are lossless on the quantized numbers: not a step apart.
    EXPECT_EQ(Shape(*after), Shape(*before)) << side;
    if (side == 90) {
      // Big enough for the triangle codec to win over the original order.
      EXPECT_NE(packed.find("\"TRIANGLES\""), std::string::npos);
      // The grid's coordinates are a plane's projection: kept as remainders.
      EXPECT_NE(packed.find("\"uvFromPosition\""), std::string::npos);
      EXPECT_LT(packed.size(), plain.size() / 4);
    }
  }
}

// The packed file with its document's text edited (same length or not).
std::string Edited(const std::string& glb, const std::string& from, const std::string& to) {
  uint32_t length;
  std::memcpy(&length, glb.data() + 12, 4);
  std::string text = glb.substr(20, length);
  const size_t at = text.find(from);
  if (at == std::string::npos) return {};
  text.replace(at, from.size(), to);
  text.append(-text.size() % 4, ' ');
  std::string out = glb.substr(0, 12);
  const auto u32 = [&](size_t v) {
    const auto n = static_cast<uint32_t>(v);
    Append(out, &n, 4);
  };
  u32(text.size());
  out += glb.substr(16, 4) + text + glb.substr(20 + length);
  const auto total = static_cast<uint32_t>(out.size());
  std::memcpy(out.data() + 8, &total, 4);
  return out;
}

TEST(PackGlbTest, AProjectionOfTheWrongShapeIsRefusedByName) {
  const std::string packed = Packed(PlainGrid(90, 4), "projection");
  ASSERT_FALSE(packed.empty());
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"\"step\":", "\"step\":-1,\"was\":"},
                                                        {"\"rows\":[[", "\"rows\":[[1],["},
                                                        {"\"rows\":[[", "\"rows\":[[\"x\","},
                                                        {"\"rows\":[[", "\"rows\":[[1e300,"}}) {
    const std::string edited = Edited(packed, from, to);
    ASSERT_FALSE(edited.empty()) << from;
    std::string error;
    EXPECT_EQ(DecodeGlbMesh(edited, error), nullptr) << to;
    EXPECT_NE(error.find("uvFromPosition"), std::string::npos) << to << ": " << error;
  }
}

TEST(PackGlbTest, PackingAPackedFileAgainChangesNothing) {
  const std::string once = Packed(PlainGrid(40, 2), "once");
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(Packed(once, "twice"), once);
}

// The lower-detail copy (--draw-list-alone) is the draw list of the full
// mesh made a mesh of its own: the same triangles over the vertices that
// list names and no others, each vertex one of the full mesh's with all its
// attributes as they were.
TEST(PackGlbTest, TheDrawListAloneIsASubsetOfTheFullMesh) {
  const std::string full = Packed(PlainGrid(90, 7), "full");
  ASSERT_FALSE(full.empty());
  const std::string alone = Packed(full, "alone", "--draw-list-alone");
  ASSERT_FALSE(alone.empty());
  EXPECT_LT(alone.size(), full.size() / 2);
  std::string error;
  const auto big = DecodeGlbMesh(full, error);
  ASSERT_NE(big, nullptr) << error;
  const auto small = DecodeGlbMesh(alone, error);
  ASSERT_NE(small, nullptr) << error;
  ASSERT_FALSE(big->drawIndices.empty());
  EXPECT_TRUE(small->drawIndices.empty());
  EXPECT_EQ(Shape(*small), Shape(*big, &big->drawIndices));
  std::vector<Corner> named, kept;
  for (const uint32_t v : big->drawIndices)
    named.emplace_back(big->positions[v].x, big->positions[v].y, big->positions[v].z, big->uvs[v].x,
                       big->uvs[v].y);
  for (size_t v = 0; v < small->positions.size(); ++v)
    kept.emplace_back(small->positions[v].x, small->positions[v].y, small->positions[v].z,
                      small->uvs[v].x, small->uvs[v].y);
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, named);
  EXPECT_LT(small->positions.size(), big->positions.size() / 2);
  // Its own bounds, as a glTF reader checks them.
  EXPECT_NE(alone.find("\"min\""), std::string::npos);
  // A mesh with no draw list has nothing to leave out.
  const std::string plain = PlainGrid(3, 1);
  const auto whole = DecodeGlbMesh(Packed(plain, "whole", "--draw-list-alone"), error);
  ASSERT_NE(whole, nullptr) << error;
  EXPECT_EQ(Shape(*whole), Shape(*DecodeGlbMesh(plain, error)));
}

}  // namespace
}  // namespace suntan::testing
