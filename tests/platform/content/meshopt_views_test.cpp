/*
 * Checks the readers of compressed mesh data against meshoptimizer: the library's encoders pack
 * test data, the project's decoders unpack it, and the result is compared with the input or with
 * what the library's own decoder gives. The data comes from seeded generators, so a failure
 * repeats on the next run. Element counts and sizes are passed to the decoders beside the stream,
 * so the damage tests can misstate them as well as break bytes. The last test works one level
 * higher: it rewrites the JSON of a packed glTF file and expects DecodeGlbMesh to refuse it with a
 * reason that fits the edit.
 */
#include "platform/content/meshopt_views.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <vector>

#include "platform/content/gltf_mesh.h"

namespace suntan::testing {
namespace {

// Our reader against the library's own writer: what it packs, we unpack.
std::vector<uint8_t> PackVertices(const std::vector<uint8_t>& data, size_t count, size_t stride) {
  std::vector<uint8_t> out(meshopt_encodeVertexBufferBound(count, stride));
  // The encoder returns the bytes it wrote, usually fewer than the bound. The cut to that length
  // matters because the decoder refuses a stream with bytes left over, so the unused tail would
  // fail every round trip.
  out.resize(meshopt_encodeVertexBuffer(out.data(), out.size(), data.data(), count, stride));
  return out;
}

std::vector<uint8_t> PackIndices(const std::vector<uint32_t>& indices) {
  // The bound is worked out for indices below 1048576; the largest one packed here is 70000. A
  // test that needs larger indices must raise this limit too.
  std::vector<uint8_t> out(meshopt_encodeIndexSequenceBound(indices.size(), 1u << 20));
  out.resize(meshopt_encodeIndexSequence(out.data(), out.size(), indices.data(), indices.size()));
  return out;
}

// Smooth rows (as quantized positions are) with some noise and some jumps,
// so every group width and the escapes are met.
std::vector<uint8_t> Vertices(size_t count, size_t stride, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(count * stride);
  for (size_t i = 0; i < data.size(); ++i) {
    const size_t k = i % stride;
    // The same byte of the vertex before, since the codec stores differences between neighbouring
    // vertices. The first vertex has none and starts from 0.
    const uint8_t previous = i >= stride ? data[i - stride] : 0;
    const unsigned roll = random() % 100;
    // Half the bytes repeat the one before, 30 in 100 move by -2 to 2, 15 in 100 by -15 to 15, and
    // the last 5 can be anything. The cast wraps round at 256: a previous byte of 1 with a draw of
    // 0 gives 1 + 0 - 2, stored as 255.
    data[i] = roll < 50   ? previous
              : roll < 80 ? static_cast<uint8_t>(previous + random() % 5 - 2)
              : roll < 95 ? static_cast<uint8_t>(previous + random() % 31 - 15)
                          : static_cast<uint8_t>(random() + k);
  }
  return data;
}

TEST(MeshoptViewsTest, VertexStreamsOfEveryShapeComeBackByteForByte) {
  struct Case {
    size_t count, stride;
  };
  // One vertex, one short group, block edges (256 a block at small strides,
  // fewer at wide ones), and a stride of 256.
  for (const Case c : {Case{1, 4}, Case{3, 8}, Case{16, 12}, Case{17, 4}, Case{256, 8},
                       Case{257, 8}, Case{1000, 12}, Case{5000, 16}, Case{300, 256}}) {
    const auto data = Vertices(c.count, c.stride, static_cast<unsigned>(c.count * 31 + c.stride));
    const auto packed = PackVertices(data, c.count, c.stride);
    // Filled with a value other than zero, so bytes the decoder leaves unwritten do not pass for
    // decoded zeros.
    std::vector<uint8_t> out(data.size(), 0xCD);
    std::string error;
    ASSERT_TRUE(
        DecodeVertexStream(packed.data(), packed.size(), c.count, c.stride, out.data(), error))
        << c.count << " x " << c.stride << ": " << error;
    EXPECT_EQ(out, data) << c.count << " x " << c.stride;
  }
}

TEST(MeshoptViewsTest, IndexSequencesComeBackIn16And32Bits) {
  std::mt19937 random(7);
  std::vector<uint32_t> indices;
  // Climbs by one every two entries. Entries where i is a multiple of 3 stay exactly on i / 2 and
  // the others jump ahead by up to 16: for i = 5 the value is 2 plus an even number from 0 to 16.
  // The largest is 1515, so only the 65535 added below comes near the 16-bit limit.
  for (uint32_t i = 0; i < 3000; ++i) indices.push_back(i / 2 + (random() % 9) * (i % 3));
  indices.push_back(65535);  // a far jump, then back near the start
  indices.push_back(2);
  const auto packed = PackIndices(indices);
  std::vector<uint16_t> small(indices.size());
  std::vector<uint32_t> wide(indices.size());
  std::string error;
  // One stream is read twice, because the width of the output is the caller's choice and is not
  // recorded in the stream.
  ASSERT_TRUE(DecodeIndexSequence(packed.data(), packed.size(), indices.size(), 2,
                                  reinterpret_cast<uint8_t*>(small.data()), error))
      << error;
  ASSERT_TRUE(DecodeIndexSequence(packed.data(), packed.size(), indices.size(), 4,
                                  reinterpret_cast<uint8_t*>(wide.data()), error))
      << error;
  EXPECT_EQ(wide, indices);
  EXPECT_EQ(std::vector<uint32_t>(small.begin(), small.end()), indices);
}

TEST(MeshoptViewsTest, TheExponentialFilterGivesTheLibrarysFloats) {
  std::mt19937 random(11);
  std::vector<uint32_t> packed;
  for (int e : {-24, -10, -1, 0, 5})
    for (int i = 0; i < 50; ++i)
      packed.push_back(static_cast<uint32_t>(e) << 24 | (random() & 0xFFFFFF));
  // The exponent is -10 and the multiplier -8388608, so the float is -8192. It checks that the
  // sign of the 24-bit field is carried up correctly.
  packed.push_back(0xF6000000u | 0x800000u);  // the most negative multiplier
  std::vector<uint32_t> ours = packed, theirs = packed;
  UndoExponentialFilter(reinterpret_cast<uint8_t*>(ours.data()), ours.size());
  meshopt_decodeFilterExp(theirs.data(), theirs.size(), 4);
  // Both filters work in place, so the words now hold the bits of floats. Comparing them as
  // integers demands the same bits, with no tolerance for rounding.
  EXPECT_EQ(ours, theirs);
}

// Damage of every kind is refused with a reason, never read past the end.
TEST(MeshoptViewsTest, DamagedStreamsAreRefused) {
  const size_t count = 600, stride = 12;
  const auto vertices = PackVertices(Vertices(count, stride, 3), count, stride);
  const auto indices = PackIndices({0, 1, 2, 2, 1, 3, 400, 5});
  std::vector<uint8_t> out((count + 300) * stride);  // room for the longest ask below
  const auto vertexFails = [&](std::vector<uint8_t> bytes, size_t n) {
    std::string error;
    const bool ok = DecodeVertexStream(bytes.data(), bytes.size(), n, stride, out.data(), error);
    // A refusal counts only when it also gives a reason; returning false with an empty error fails
    // the test.
    return !ok && !error.empty();
  };
  const auto indexFails = [&](std::vector<uint8_t> bytes, size_t n) {
    std::string error;
    const bool ok = DecodeIndexSequence(bytes.data(), bytes.size(), n, 2, out.data(), error);
    return !ok && !error.empty();
  };
  // Takes 40 bytes out of the middle and leaves both ends as they were, so the damage shows only
  // once decoding is under way.
  auto cut = vertices;
  cut.erase(cut.begin() + static_cast<long>(cut.size() / 2),
            cut.begin() + static_cast<long>(cut.size() / 2 + 40));
  auto versioned = vertices;
  versioned[0] = 0xA1;
  EXPECT_TRUE(vertexFails(cut, count));
  EXPECT_TRUE(vertexFails(versioned, count));
  EXPECT_TRUE(vertexFails({vertices.begin(), vertices.begin() + 20}, count));
  EXPECT_TRUE(vertexFails(vertices, count + 300));  // more vertices than the stream holds
  EXPECT_TRUE(vertexFails(vertices, count - 300));  // bytes left over
  EXPECT_TRUE(indexFails(indices, 20));
  EXPECT_TRUE(indexFails({indices.begin(), indices.begin() + 3}, 8));
  EXPECT_TRUE(indexFails(std::vector<uint8_t>(12, 0xFF), 1));  // a number with no end
  // 400 + 65535 steps past 16 bits.
  EXPECT_TRUE(indexFails(PackIndices({0, 70000}), 2));
}

std::vector<uint8_t> PackTriangles(const std::vector<uint32_t>& indices, size_t vertices) {
  // This sets the version for the whole library, not just for the next call, so it stays in force
  // for whatever is packed later in the same process.
  meshopt_encodeIndexVersion(1);
  std::vector<uint8_t> out(meshopt_encodeIndexBufferBound(indices.size(), vertices));
  out.resize(meshopt_encodeIndexBuffer(out.data(), out.size(), indices.data(), indices.size()));
  return out;
}

// A grid of quads with some triangles shuffled out of place and some that
// reach far back, so that every kind of code the encoder writes is met:
// edges and vertices from its memory, new vertices, steps, whole indices.
std::vector<uint32_t> Triangles(uint32_t side, unsigned seed, bool cacheOrder) {
  std::vector<uint32_t> list;
  for (uint32_t y = 0; y + 1 < side; ++y)
    for (uint32_t x = 0; x + 1 < side; ++x) {
      // With side 5, the cell at x = 1, y = 2 has a = 11, b = 12, c = 16 and d = 17, giving
      // triangles 11 12 16 and 12 17 16. They run along the shared edge 12-16 in opposite
      // directions, so both wind the same way.
      const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      list.insert(list.end(), {a, b, c, b, d, c});
    }
  std::mt19937 random(seed);
  const size_t count = list.size() / 3;
  // One swap for every 20 triangles: none for side 2, which has only 2 triangles, and 152 for side
  // 40, which has 3042. Whole triangles change places with their corners in order, so the winding
  // is kept.
  for (size_t i = 0; i < count / 20; ++i) {
    const size_t from = random() % count, to = random() % count;
    for (size_t k = 0; k < 3; ++k) std::swap(list[from * 3 + k], list[to * 3 + k]);
  }
  // Runs after the swaps and reorders the triangles so that neighbours reuse recent vertices,
  // which gives the encoder a different mix of codes from the shuffled list.
  if (cacheOrder)
    meshopt_optimizeVertexCache(list.data(), list.data(), list.size(), size_t{side} * side);
  return list;
}

TEST(MeshoptViewsTest, TriangleStreamsComeBackAsTheLibraryReadsThem) {
  struct Case {
    uint32_t side;
    bool cacheOrder;
    size_t indexSize;
  };
  // The index size must suit the grid: side 200 has 40000 vertices, which fit in 2 bytes, while
  // side 300 has 90000 and needs 4.
  for (const Case c : {Case{2, false, 2}, Case{5, true, 2}, Case{40, false, 2}, Case{40, true, 4},
                       Case{200, true, 2}, Case{300, false, 4}}) {
    const auto list = Triangles(c.side, c.side, c.cacheOrder);
    const size_t vertices = size_t{c.side} * c.side;
    const auto packed = PackTriangles(list, vertices);
    std::vector<uint32_t> theirs(list.size());
    ASSERT_EQ(
        meshopt_decodeIndexBuffer(theirs.data(), theirs.size(), 4, packed.data(), packed.size()),
        0);
    std::vector<uint8_t> out(list.size() * c.indexSize, 0xCD);
    std::string error;
    ASSERT_TRUE(DecodeIndexBuffer(packed.data(), packed.size(), list.size(), c.indexSize,
                                  out.data(), error))
        << c.side << ": " << error;
    std::vector<uint32_t> ours(list.size());
    // The decoder writes plain bytes, so each index is copied out at its own width and widened to
    // 32 bits before it is compared.
    for (size_t i = 0; i < ours.size(); ++i) {
      uint16_t small = 0;
      if (c.indexSize == 2) std::memcpy(&small, out.data() + i * 2, 2);
      if (c.indexSize == 4) std::memcpy(&ours[i], out.data() + i * 4, 4);
      if (c.indexSize == 2) ours[i] = small;
    }
    ASSERT_EQ(ours, theirs) << c.side;
    // The codec may turn a triangle's corners round, never its winding.
    for (size_t t = 0; t < list.size(); t += 3) {
      const uint32_t* in = &list[t];
      const uint32_t* back = &ours[t];
      // Accepts the three rotations of the input triangle: 11 12 16 may come back as 12 16 11 or
      // 16 11 12. The mirrored order 11 16 12 matches none of them and fails.
      const bool same = (back[0] == in[0] && back[1] == in[1] && back[2] == in[2]) ||
                        (back[0] == in[1] && back[1] == in[2] && back[2] == in[0]) ||
                        (back[0] == in[2] && back[1] == in[0] && back[2] == in[1]);
      ASSERT_TRUE(same) << "triangle " << t / 3 << " of side " << c.side;
    }
  }
}

TEST(MeshoptViewsTest, DamagedTriangleStreamsAreRefused) {
  const auto list = Triangles(30, 5, true);
  const auto packed = PackTriangles(list, 900);
  std::vector<uint8_t> out(list.size() * 4 + 64);
  const auto fails = [&](std::vector<uint8_t> bytes, size_t count, size_t indexSize = 4) {
    std::string error;
    const bool ok =
        DecodeIndexBuffer(bytes.data(), bytes.size(), count, indexSize, out.data(), error);
    return !ok && !error.empty();
  };
  auto versioned = packed;
  versioned[0] = 0xE0;
  EXPECT_TRUE(fails(versioned, list.size()));
  EXPECT_TRUE(fails({packed.begin(), packed.begin() + 20}, list.size()));
  // The list has 1682 triangles, so 5046 indices; 5047 does not divide by 3.
  EXPECT_TRUE(fails(packed, list.size() + 1));   // not whole triangles
  EXPECT_TRUE(fails(packed, list.size() + 30));  // more triangles than the stream holds
  EXPECT_TRUE(fails(packed, list.size() - 30));  // bytes left over
  EXPECT_TRUE(fails(packed, list.size(), 1));    // no such index size
  // A table entry naming a whole index, which only a whole byte may.
  auto table = packed;
  // Byte 1 is the code of the first triangle, straight after the header byte. Its low four bits
  // pick an entry of the 16-byte table that ends the stream, here entry 0, which the next line
  // overwrites.
  table[1] = 0xF0;
  table[table.size() - 16] = 0xFF;
  EXPECT_TRUE(fails(table, list.size()));
  // Every cut and every flipped byte is refused or read within bounds.
  for (size_t at = 0; at < packed.size(); at += 7) {
    auto flipped = packed;
    flipped[at] ^= 0x5A;
    std::string error;
    DecodeIndexBuffer(flipped.data(), flipped.size(), list.size(), 2, out.data(), error);
    fails({packed.begin(), packed.begin() + static_cast<long>(at)}, list.size());
  }
  // 70000 vertices do not fit in 16 bits.
  std::vector<uint32_t> far = {0, 1, 2, 70000, 1, 0};
  EXPECT_TRUE(fails(PackTriangles(far, 70001), far.size(), 2));
}

// The packed quad of the loader's tests with its document edited.
std::string EditedPackedQuad(const std::function<void(nlohmann::json&)>& edit) {
  std::ifstream in(std::string(SUNTAN_TEST_DATA) + "/gltf/quad_packed.glb", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string glb = bytes.str();
  uint32_t length;
  // A GLB file starts with a 12-byte header, followed by the JSON chunk: its length at byte 12,
  // its type at 16 and its text from 20.
  std::memcpy(&length, glb.data() + 12, 4);
  nlohmann::json document = nlohmann::json::parse(glb.substr(20, length));
  edit(document);
  std::string text = document.dump();
  // Chunks must end on a multiple of 4, and JSON is padded with spaces. Negating the unsigned size
  // gives the distance to the next multiple: 13 characters get 3 spaces, 16 get none.
  text.append(-text.size() % 4, ' ');
  std::string out = glb.substr(0, 12);
  const auto u32 = [&](size_t v) {
    const auto n = static_cast<uint32_t>(v);
    out.append(reinterpret_cast<const char*>(&n), 4);
  };
  u32(text.size());
  // Keeps the chunk type, puts in the new text, then copies everything after the old JSON chunk
  // unchanged. The binary data is therefore the same whatever the edit does to the document.
  out += glb.substr(16, 4) + text + glb.substr(20 + length);
  const auto total = static_cast<uint32_t>(out.size());
  // The copied header still holds the old file length at byte 8, so it is replaced once the new
  // size is known.
  std::memcpy(out.data() + 8, &total, 4);
  return out;
}

TEST(MeshoptViewsTest, PackedViewsOutsideWhatTheGameReadsAreRefusedByName) {
  // The return type has to be written out: without it the lambda would return a copy, and the
  // edits below would never reach the document.
  const auto packed = [](nlohmann::json& d) -> nlohmann::json& {
    return d["bufferViews"][0]["extensions"]["EXT_meshopt_compression"];
  };
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* reason;
  } cases[] = {
      {"a count past any mesh", [&](nlohmann::json& d) { packed(d)["count"] = 1u << 30; },
       "buffer view 0 (compressed): byteStride 8 for 1073741824 elements is out of range"},
      {"a stream past the chunk", [&](nlohmann::json& d) { packed(d)["byteOffset"] = 1u << 20; },
       "the stream runs past the end of the binary chunk"},
      {"another filter", [&](nlohmann::json& d) { packed(d)["filter"] = "OCTAHEDRAL"; },
       "the filter 'OCTAHEDRAL' is not supported"},
      {"the triangle codec on vertices",
       [&](nlohmann::json& d) { packed(d)["mode"] = "TRIANGLES"; }, "indices must be 2 or 4 bytes"},
      {"a mode of no codec", [&](nlohmann::json& d) { packed(d)["mode"] = "EDGES"; },
       "the mode 'EDGES' is not supported"},
      {"a count that is text", [&](nlohmann::json& d) { packed(d)["count"] = "4"; },
       "'count' is not a whole number"},
      {"a plain view on the empty buffer",
       [](nlohmann::json& d) { d["bufferViews"][0].erase("extensions"); },
       "buffer view 0 reads a fallback buffer"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(DecodeGlbMesh(EditedPackedQuad(c.edit), error), nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  // The same rewriting with nothing edited must still load; otherwise the refusals above could
  // come from the way the file is put back together.
  const auto quad = DecodeGlbMesh(EditedPackedQuad([](nlohmann::json&) {}), error);
  ASSERT_NE(quad, nullptr) << error;
  EXPECT_EQ(quad->positions.size(), 4u);
}

}  // namespace
}  // namespace suntan::testing
