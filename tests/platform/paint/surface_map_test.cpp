// The surface map's grid, filled in one flat array, against the straight
// construction it replaced: a list per cell, filled triangle by triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "platform/content/gltf_mesh.h"
#include "platform/paint/surface_map.h"

namespace suntan::paint_test {
namespace {

std::vector<std::vector<uint32_t>> ListPerCell(const SurfaceMap& map) {
  const auto cellOf = [&](const float value, const int axis) {
    const int cell =
        static_cast<int>(std::floor((value - map.origin()[axis]) / map.cellSize()[axis]));
    return std::clamp(cell, 0, map.cells(axis) - 1);
  };
  std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(map.cells(0)) * map.cells(1) *
                                           map.cells(2));
  for (uint32_t t = 0; t < map.triangles().size(); ++t) {
    const Vec3* c = map.triangles()[t].corner;
    const Vec3 low = glm::min(c[0], glm::min(c[1], c[2]));
    const Vec3 high = glm::max(c[0], glm::max(c[1], c[2]));
    for (int z = cellOf(low.z, 2); z <= cellOf(high.z, 2); ++z)
      for (int y = cellOf(low.y, 1); y <= cellOf(high.y, 1); ++y)
        for (int x = cellOf(low.x, 0); x <= cellOf(high.x, 0); ++x)
          lists[(static_cast<size_t>(z) * map.cells(1) + y) * map.cells(0) + x].push_back(t);
  }
  return lists;
}

Mesh LoadBody(const std::string& file) {
  std::ifstream in(std::string(SUNTAN_SOURCE_DIR) + "/content/meshes/" + file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  const std::shared_ptr<Mesh> mesh = DecodeGlbMesh(bytes.str(), error);
  EXPECT_NE(mesh, nullptr) << file << ": " << error;
  return mesh ? *mesh : Mesh();
}

TEST(SurfaceMapGrid, EqualsAListPerCellCellByCell) {
  struct Case {
    std::string name;
    Mesh mesh;
  };
  Mesh flat = Mesh::Quad(2.0f, 1.0f);  // no depth: one layer of cells
  const Case cases[] = {
      {"sphere", Mesh::Sphere(1.0f, 48, 24)},
      {"flat quad", flat},
      {"female body", LoadBody("body_female.glb")},
      {"male body", LoadBody("body_male.glb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SurfaceMap map(c.mesh, 1024, 1024);
    ASSERT_FALSE(map.triangles().empty());
    const std::vector<std::vector<uint32_t>> lists = ListPerCell(map);
    size_t placed = 0;
    for (size_t cell = 0; cell < lists.size(); ++cell) {
      const std::span<const uint32_t> flatCell = map.CellTriangles(cell);
      ASSERT_TRUE(
          std::equal(flatCell.begin(), flatCell.end(), lists[cell].begin(), lists[cell].end()))
          << "cell " << cell;
      placed += flatCell.size();
    }
    EXPECT_GE(placed, map.triangles().size());
    EXPECT_TRUE(map.CellTriangles(lists.size()).empty());
  }
}

TEST(SurfaceMapGrid, IsMadeOncePerMeshAndTextureSize) {
  const Mesh mesh = Mesh::Sphere(1.0f, 16, 8);
  const uint64_t before = SurfaceMap::BuildCount();
  SurfaceMap::Prepare(mesh, 256, 256);
  const auto first = SurfaceMap::Of(mesh, 256, 256);
  EXPECT_EQ(SurfaceMap::Of(mesh, 256, 256), first);
  EXPECT_NE(SurfaceMap::Of(mesh, 512, 256), first);
  EXPECT_EQ(SurfaceMap::BuildCount(), before + 2);
  const Mesh copy = mesh;  // a copy may be edited: it makes its own
  EXPECT_NE(SurfaceMap::Of(copy, 256, 256), first);
}

// Where no worker can build ahead of need, the builds wait for moments of
// their own: one at a time, oldest first, none twice, none read by its first
// user before it is made, and none of a mesh that is gone.
TEST(MeshDerivedData, BuildsHeldBackAreMadeOneAtATimeOrByTheirFirstUser) {
  MeshDerivedData::HoldBackBuilds(true);
  std::vector<std::string> made;
  auto builder = [&made](std::string name, int value) {
    return [&made, name, value] {
      made.push_back(name);
      return std::make_shared<const int>(value);
    };
  };
  {
    const Mesh gone = Mesh::Sphere(1.0f, 8, 4);
    gone.PrepareDerived<int>("tree", builder("gone", 0));
  }
  const Mesh first = Mesh::Sphere(1.0f, 8, 4);
  const Mesh second = Mesh::Sphere(1.0f, 8, 4);
  first.PrepareDerived<int>("tree", builder("first tree", 1));
  second.PrepareDerived<int>("tree", builder("second tree", 2));
  first.PrepareDerived<int>("map", builder("first map", 3));
  first.PrepareDerived<int>("tree", builder("again", 4));  // already noted
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(first.derived.Has("tree", first.positions.size(), first.indices.size()));

  // Its user comes before the moment: made then, and skipped later.
  const auto map = first.Derived<int>("map", builder("map in use", 5));
  EXPECT_EQ(*map, 3);
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack());
  EXPECT_EQ(made, (std::vector<std::string>{"first map", "first tree"}));
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack());
  EXPECT_FALSE(MeshDerivedData::BuildOneHeldBack());
  EXPECT_EQ(made, (std::vector<std::string>{"first map", "first tree", "second tree"}));
  EXPECT_EQ(*second.Derived<int>("tree", builder("built twice", 6)), 2);
  EXPECT_EQ(made.size(), 3u);
  MeshDerivedData::HoldBackBuilds(false);
}

#if defined(__linux__)
// A build ahead of need must not take a core from the first frames: its
// thread runs at the lowest priority, and the caller's is left as it was.
TEST(MeshDerivedData, ABuildAheadOfNeedRunsAtTheLowestPriority) {
  const Mesh mesh = Mesh::Sphere(1.0f, 8, 4);
  const int callers = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  mesh.PrepareDerived<int>("niceness", [] {
    return std::make_shared<const int>(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
  });
  const auto built =
      mesh.Derived<int>("niceness", [] { return std::make_shared<const int>(-100); });
  EXPECT_EQ(*built, 19);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callers);
}
#endif

}  // namespace
}  // namespace suntan::paint_test
