#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "platform/physics/triangle_tree.h"

namespace suntan {
namespace {

bool EveryTriangle(const Mesh& mesh, const Vec3& origin, const Vec3& direction, MeshHit& hit) {
  bool found = false;
  float best = std::numeric_limits<float>::infinity();
  for (size_t t = 0; t < mesh.triangle_count(); ++t) {
    MeshHit candidate;
    // Passing the best distance so far as the limit means a later triangle is taken only if it
    // lies within it, so the last one accepted is the nearest.
    if (RaycastTriangle(mesh, t, origin, direction, best, candidate)) {
      best = candidate.distance;
      hit = candidate;
      found = true;
    }
  }
  return found;
}

// The tree must find exactly what a look at every triangle finds.
TEST(TriangleTree, FindsTheSameNearestTriangleAsLookingAtEveryOne) {
  Mesh mesh = Mesh::Sphere(1.5f, 48, 24);
  const Mesh box = Mesh::Box(Vec3(0.5f));
  const auto base = static_cast<uint32_t>(mesh.positions.size());
  for (const Vec3& p : box.positions) mesh.positions.push_back(p + Vec3(0.5f, 0, -1.8f));
  // The box's indices count from its own first vertex and must be shifted past the sphere's.
  for (const uint32_t i : box.indices) mesh.indices.push_back(base + i);
  mesh.indices.insert(mesh.indices.end(), {0, 1, 99999});  // a broken triangle is skipped

  TriangleTree tree;
  tree.Build(mesh);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-2.5f, 2.5f);
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    // The rays start well in front of the mesh and slope at most 0.5 / 2.2 sideways per unit
    // ahead, so many hit and some miss.
    const Vec3 origin(spread(random), spread(random), -6);
    const Vec3 direction =
        glm::normalize(Vec3(spread(random), spread(random), 6) * 0.2f + Vec3(0, 0, 1));
    MeshHit expected, actual;
    const bool shouldHit = EveryTriangle(mesh, origin, direction, expected);
    ASSERT_EQ(tree.Raycast(mesh, origin, direction, 100, actual), shouldHit) << i;
    if (!shouldHit) continue;
    ++hits;
    EXPECT_FLOAT_EQ(actual.distance, expected.distance) << i;
    EXPECT_EQ(actual.triangle, expected.triangle) << i;
  }
  EXPECT_GT(hits, 500) << "the rays must mostly meet the mesh to prove anything";

  MeshHit hit;
  // The sphere's front is about 4.5 from this origin, so a limit of 3 ends before it.
  EXPECT_FALSE(tree.Raycast(mesh, {0, 0, -6}, {0, 0, 1}, 3, hit)) << "beyond the maximum distance";
  TriangleTree none;
  none.Build(Mesh{});
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.Raycast(Mesh{}, {0, 0, -6}, {0, 0, 1}, 100, hit));
}

// Built a little at a time, with a time box that is over before it begins
// (each call still gets some way on), the tree is the very one a whole
// build makes: every node, box and triangle in the same place. Of a body,
// a mesh with broken triangles, one too small to split and none at all.
TEST(TriangleTree, BuiltInTimeBoxesIsTheTreeOfOneBuild) {
  Mesh broken = Mesh::Sphere(1.0f, 24, 12);
  broken.indices.insert(broken.indices.end(), {0, 1, 99999});
  const Mesh cases[] = {Mesh::Sphere(1.5f, 96, 48), broken, Mesh::Quad(1.0f, 1.0f), Mesh{}};
  for (const Mesh& mesh : cases) {
    SCOPED_TRACE(mesh.triangle_count());
    TriangleTree whole;
    whole.Build(mesh);
    TriangleTree sliced;
    int calls = 1;
    while (!sliced.BuildUntil(mesh, std::chrono::steady_clock::time_point::min())) {
      ++calls;
      ASSERT_LT(calls, 100000) << "a call that gets nowhere";
    }
    EXPECT_TRUE(sliced.SameAs(whole));
    EXPECT_TRUE(sliced.BuildUntil(mesh, std::chrono::steady_clock::time_point::min()))
        << "built stays built";
    if (mesh.triangle_count() > 1000) {
      EXPECT_GT(calls, 10) << "it stopped at its time boxes";
    }
    TriangleTree again;  // a build that is told to start over makes the same
    again.BuildUntil(mesh, std::chrono::steady_clock::time_point::min());
    again.Build(mesh);
    EXPECT_TRUE(again.SameAs(whole));
  }
}

// Faces met at one distance (here a quad listed many times over, and its
// diagonal): the first in the mesh, from
// the tree and from a look at every triangle alike, whatever order the tree
// visits them in.
TEST(TriangleTree, TakesTheFirstOfFacesMetAtOneDistance) {
  Mesh mesh = Mesh::Quad(4, 4);
  const std::vector<uint32_t> quad = mesh.indices;
  for (int copy = 0; copy < 40; ++copy)
    mesh.indices.insert(mesh.indices.end(), quad.begin(), quad.end());
  TriangleTree tree;
  tree.Build(mesh);
  // Inside one half, the other, and on the edge between them.
  for (const Vec3& origin : {Vec3(0.5f, 1.0f, -5), Vec3(-1.0f, -0.5f, -5), Vec3(0, 0, -5)}) {
    MeshHit fromTree, fromAll;
    ASSERT_TRUE(tree.Raycast(mesh, origin, {0, 0, 1}, 100, fromTree));
    ASSERT_TRUE(RaycastEveryTriangle(mesh, origin, {0, 0, 1}, 100, fromAll));
    EXPECT_LT(fromTree.triangle, 2) << "a copy further down the mesh";
    EXPECT_EQ(fromTree.triangle, fromAll.triangle);
    EXPECT_EQ(fromTree.distance, fromAll.distance);
  }
}

}  // namespace
}  // namespace suntan
