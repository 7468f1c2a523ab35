// The surface map's grid, filled in one flat array, against the straight
// construction it replaced: a list per cell, filled triangle by triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// Builds the expected grid the plain way. A triangle goes into each cell its bounding box reaches,
// even one the triangle itself misses. The outer loop follows triangle numbers, so each list is
// ascending, and the comparison relies on that order. Cells are numbered x first, then y, then z:
// in a 4 x 3 x 2 grid, cell (1, 2, 1) is (1 * 3 + 2) * 4 + 1 = 21.
std::vector<std::vector<uint32_t>> ListPerCell(const SurfaceMap& map) {
  const auto cellOf = [&](const float value, const int axis) {
    const int cell =
        static_cast<int>(std::floor((value - map.origin()[axis]) / map.cellSize()[axis]));
    // A corner on the far face of the grid would land one past the end: with origin 0, cells of
    // 0.5 and four of them, 2.0 gives 4 and is pulled back to 3.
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

// A file that fails to decode is recorded as a failure but still gives an empty mesh, so the
// caller's check for triangles is what stops the test.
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
      // Given both ends of both ranges, std::equal also fails on different lengths, so a missing
      // or extra triangle shows up.
      ASSERT_TRUE(
          std::equal(flatCell.begin(), flatCell.end(), lists[cell].begin(), lists[cell].end()))
          << "cell " << cell;
      placed += flatCell.size();
    }
    EXPECT_GE(placed, map.triangles().size());
    // One past the last cell must give an empty span.
    EXPECT_TRUE(map.CellTriangles(lists.size()).empty());
  }
}

// Built a little at a time, with a time box that is over before it begins
// (each call still gets some way on), the map is the very one a whole build
// makes: its triangles, grid and cells alike.
TEST(SurfaceMapGrid, BuiltInTimeBoxesIsTheMapOfOneBuild) {
  Mesh noUvs = Mesh::Sphere(1.0f, 8, 4);
  noUvs.uvs.clear();
  Mesh broken = Mesh::Sphere(1.0f, 16, 8);
  broken.indices.insert(broken.indices.end(), {0, 1, 99999});
  const Mesh cases[] = {LoadBody("body_female.glb"), broken, Mesh::Quad(2.0f, 1.0f), noUvs, Mesh{}};
  for (const Mesh& mesh : cases) {
    SCOPED_TRACE(mesh.triangle_count());
    const SurfaceMap whole(mesh, 1024, 512);
    SurfaceMap sliced(1024, 512);
    int calls = 1;
    while (!sliced.BuildUntil(mesh, std::chrono::steady_clock::time_point::min())) {
      ++calls;
      ASSERT_LT(calls, 100000) << "a call that gets nowhere";
    }
    if (mesh.triangle_count() > 10000) {
      EXPECT_GT(calls, 10) << "it stopped at its time boxes";
    }
    ASSERT_EQ(sliced.triangles().size(), whole.triangles().size());
    for (size_t t = 0; t < whole.triangles().size(); ++t)
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(sliced.triangles()[t].corner[k], whole.triangles()[t].corner[k]) << t;
        ASSERT_EQ(sliced.triangles()[t].texel[k], whole.triangles()[t].texel[k]) << t;
      }
    EXPECT_EQ(sliced.origin(), whole.origin());
    EXPECT_EQ(sliced.cellSize(), whole.cellSize());
    size_t cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(sliced.cells(axis), whole.cells(axis));
      cells *= static_cast<size_t>(whole.cells(axis));
    }
    for (size_t cell = 0; cell <= cells; ++cell) {
      const auto l = sliced.CellTriangles(cell);
      const auto r = whole.CellTriangles(cell);
      ASSERT_TRUE(std::equal(l.begin(), l.end(), r.begin(), r.end())) << "cell " << cell;
    }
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

// A build held back in steps goes on a time box at each moment, counts as
// being built until it is done (a ray cast does not wait for it), and its
// first user finishes it: the same value, built once.
TEST(MeshDerivedData, BuildsHeldBackInStepsGoOnAtEachMomentOrAtTheirFirstUser) {
  MeshDerivedData::HoldBackBuilds(true);
  const Mesh mesh = Mesh::Sphere(1.0f, 8, 4);
  const Mesh other = Mesh::Sphere(1.0f, 8, 4);
  const size_t v = mesh.positions.size(), i = mesh.indices.size();
  int steps = 0, builds = 0;
  // Needs `needed` steps; one with no end to its time box takes them all.
  auto stepper = [&](const int needed) {
    return [&steps, &builds, needed, done = std::make_shared<int>(0)](
               const MeshDerivedData::Until until) -> std::shared_ptr<const int> {
      do {
        ++steps;
        ++*done;
      } while (*done < needed && until == MeshDerivedData::Until::max());
      if (*done < needed) return nullptr;
      ++builds;
      return std::make_shared<const int>(needed);
    };
  };
  mesh.PrepareDerivedInSteps<int>("tree", [&] { return stepper(3); });
  other.PrepareDerivedInSteps<int>("map", [&] { return stepper(4); });
  EXPECT_TRUE(mesh.derived.Building("tree", v, i)) << "held back, not begun";
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack(std::chrono::milliseconds(1)));
  EXPECT_TRUE(mesh.derived.Building("tree", v, i));
  EXPECT_TRUE(mesh.derived.Has("tree", v, i));
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack(std::chrono::milliseconds(1)));
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack(std::chrono::milliseconds(1)));
  EXPECT_FALSE(mesh.derived.Building("tree", v, i));
  EXPECT_EQ(*mesh.Derived<int>("tree", [] { return std::make_shared<const int>(-1); }), 3);
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(MeshDerivedData::BuildOneHeldBack(std::chrono::milliseconds(1)));  // the map's first
  EXPECT_TRUE(other.derived.Building("map", v, i));
  EXPECT_EQ(*other.Derived<int>("map", [] { return std::make_shared<const int>(-1); }), 4);
  EXPECT_EQ(steps, 3 + 4);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(MeshDerivedData::BuildOneHeldBack(std::chrono::milliseconds(1)));
  MeshDerivedData::HoldBackBuilds(false);
}

// A mesh filled anew in place (a late body come in for its lower-detail
// copy) builds its entries again from the start, each with fresh progress:
// a tree finished for the copy is not handed out for the full body.
TEST(MeshDerivedData, AMeshFilledAnewBuildsItsStepsAgainFromTheStart) {
  MeshDerivedData::HoldBackBuilds(true);
  Mesh mesh = Mesh::Sphere(1.0f, 8, 4);
  const Mesh full = Mesh::Sphere(1.0f, 16, 8);
  int made = 0;
  // Each build counts the vertices of the mesh as it stood when it began.
  mesh.PrepareDerivedInSteps<size_t>("tree", [&] {
    ++made;
    auto counted = std::make_shared<size_t>(0);
    return [&mesh, counted](MeshDerivedData::Until) -> std::shared_ptr<const size_t> {
      if (*counted == 0) *counted = mesh.positions.size();
      return counted;
    };
  });
  while (MeshDerivedData::BuildOneHeldBack()) {
  }
  const size_t copyCount = mesh.positions.size();
  EXPECT_EQ(*mesh.Derived<size_t>("tree", [] { return std::make_shared<const size_t>(0); }),
            copyCount);

  mesh.positions = full.positions;
  mesh.indices = full.indices;
  mesh.derived.Renew(mesh.positions.size(), mesh.indices.size());
  EXPECT_TRUE(mesh.derived.Building("tree", mesh.positions.size(), mesh.indices.size()));
  while (MeshDerivedData::BuildOneHeldBack()) {
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(*mesh.Derived<size_t>("tree", [] { return std::make_shared<const size_t>(0); }),
            full.positions.size());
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
