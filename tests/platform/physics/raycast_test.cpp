/*
 * Casts rays into small scenes built in code and checks each hit against numbers worked out by
 * hand. The tests never step a frame, so a cast has to answer from the colliders, transforms,
 * layers and meshes as they stand when it is called. Box cases check the geometry and the rules on
 * distance, layers and disabled objects, while quad and ball cases add texture coordinates,
 * culling of back faces and the choice of mesh. The last two tests cast while the triangle tree of
 * a mesh is unfinished, and compare that answer with a cast made after the build is let go or
 * done.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/core/runtime.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace suntan {
namespace {

// Each component may be off by 1e-4, which leaves room for float rounding after rotation and
// scale. The label tells a wrong point from a wrong normal in the failure output.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The direction has length 1 and the origin is zero, so the distance of a hit equals its z.
const Ray kForward{{0, 0, 0}, {0, 0, 1}};

// The box gets an object of its own, with the collider centred on the object's position. The
// default size of 2 puts each face 1 unit from the centre, so a box at z = 5 is first met at z =
// 4. The reference is for use while the runtime lives.
BoxCollider& AddBox(Runtime& runtime, const std::string& name, const Vec3& position,
                    const Vec3& size = Vec3(2)) {
  GameObject& object = runtime.CreateObject(name);
  object.transform().SetLocalPosition(position);
  auto* box = object.AddComponent<BoxCollider>();
  box->size = size;
  return *box;
}

// Position, euler (in degrees) and scale go to the object's transform. Center and size belong to
// the collider and lie in the object's local space, so the transform acts on them too. Ray, point
// and normal are in world space.
struct BoxCase {
  const char* name;
  Vec3 position, euler, scale, center, size;
  Ray ray;
  float distance;
  Vec3 point, normal;
};

class BoxRaycast : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxRaycast, MeetsTheOrientedBoxWhereGeometrySaysSo) {
  const BoxCase& c = GetParam();
  Runtime runtime;
  // Center, angles and scale change after the collider is already in the scene, and the cast
  // follows at once. A collider that kept bounds from its creation would fail here.
  BoxCollider& box = AddBox(runtime, "Box", c.position, c.size);
  box.center = c.center;
  box.transform().SetLocalEulerAngles(c.euler);
  box.transform().SetLocalScale(c.scale);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(runtime, c.ray, hit));
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  ExpectNear(hit.point, c.point, "point");
  ExpectNear(hit.normal, c.normal, "normal");
  EXPECT_EQ(hit.collider, &box);
  EXPECT_EQ(hit.gameObject, &box.gameObject());
  // The hit has to lead back to the very collider, object and transform that were struck, so these
  // compare addresses rather than values.
  EXPECT_EQ(hit.transform(), &box.transform());
  // A box has no uvs, so its hits report a zero texture coordinate.
  EXPECT_EQ(hit.textureCoord, Vec2(0));
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxRaycast,
                         ::testing::Values(BoxCase{"Ahead",
                                                   {0, 0, 5},
                                                   {0, 0, 0},
                                                   {1, 1, 1},
                                                   {0, 0, 0},
                                                   {2, 2, 2},
                                                   kForward,
                                                   4,
                                                   {0, 0, 4},
                                                   {0, 0, -1}},
                                           BoxCase{"OffCentre",
                                                   {0, 0, 5},
                                                   {0, 0, 0},
                                                   {1, 1, 1},
                                                   {0, 0, -1},
                                                   {2, 2, 2},
                                                   kForward,
                                                   3,
                                                   {0, 0, 3},
                                                   {0, 0, -1}},
                                           BoxCase{"Scaled",
                                                   {0, 0, 5},
                                                   {0, 0, 0},
                                                   {1, 1, 3},
                                                   {0, 0, 0},
                                                   {2, 2, 2},
                                                   kForward,
                                                   2,
                                                   {0, 0, 2},
                                                   {0, 0, -1}},
                                           // Turned 45 degrees about Y: the ray meets an edge-on
                                           // corner at 5 - sqrt(2).
                                           BoxCase{"Turned",
                                                   {0, 0, 5},
                                                   {0, 45, 0},
                                                   {1, 1, 1},
                                                   {0, 0, 0},
                                                   {2, 2, 2},
                                                   {{0.01f, 0, 0}, {0, 0, 1}},
                                                   5 - 1.41421f + 0.01f,
                                                   {0.01f, 0, 5 - 1.41421f + 0.01f},
                                                   {0.70711f, 0, -0.70711f}},
                                           BoxCase{"FromAbove",
                                                   {0, 0, 0},
                                                   {0, 0, 0},
                                                   {1, 1, 1},
                                                   {0, 0, 0},
                                                   {4, 1, 4},
                                                   {{1, 10, 1}, {0, -1, 0}},
                                                   9.5f,
                                                   {1, 0.5f, 1},
                                                   {0, 1, 0}},
                                           BoxCase{"Slanted",
                                                   {0, 0, 0},
                                                   {0, 0, 0},
                                                   {1, 1, 1},
                                                   {0, 0, 0},
                                                   {2, 2, 2},
                                                   {{-3, -1.2f, 0}, {0.8f, 0.6f, 0}},
                                                   2.5f,
                                                   {-1, 0.3f, 0},
                                                   {-1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, MissesWhatIsSwitchedOffHiddenBehindTheOriginOrStartedInside) {
  Runtime runtime;
  BoxCollider& box = AddBox(runtime, "Box", {0, 0, 5});
  // This first hit shows that the ray and box do meet, so the misses below come from the one thing
  // changed each time.
  EXPECT_TRUE(Physics::Raycast(runtime, kForward));

  box.set_enabled(false);
  EXPECT_FALSE(Physics::Raycast(runtime, kForward)) << "switched off";
  box.set_enabled(true);
  box.gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast(runtime, kForward)) << "hidden";
  box.gameObject().SetActive(true);
  EXPECT_TRUE(Physics::Raycast(runtime, kForward)) << "back on";

  EXPECT_FALSE(Physics::Raycast(runtime, {{0, 0, 0}, {0, 0, -1}})) << "behind";
  // The origin is the centre of the box. The ray would leave through the far face, but only an
  // entry from outside counts as a hit.
  EXPECT_FALSE(Physics::Raycast(runtime, {{0, 0, 5}, {0, 0, 1}})) << "from inside";
  EXPECT_FALSE(Physics::Raycast(runtime, {{0, 0, 0}, {0, 0, 0}})) << "no direction";
  // A direction need not have length 1; only one of zero length is refused.
  EXPECT_TRUE(Physics::Raycast(runtime, {{0, 0, 0}, {0, 0, 7}})) << "any length of direction";
}

// The limit is inclusive: the face at 4 is hit with a maximum of exactly 4.0 and missed with 3.9.
// Zero and negative limits give a plain miss.
TEST(Raycast, StopsAtTheMaximumDistance) {
  Runtime runtime;
  AddBox(runtime, "Box", {0, 0, 5});  // near face at 4
  struct Case {
    float maxDistance;
    bool hits;
  };
  for (const Case c : {Case{3.9f, false}, Case{4.0f, true}, Case{4.1f, true}, Case{0, false},
                       Case{Physics::kInfinity, true}, Case{-1, false}}) {
    EXPECT_EQ(Physics::Raycast(runtime, kForward, c.maxDistance), c.hits) << c.maxDistance;
  }
}

TEST(Raycast, GivesTheNearestOfSeveralAndAllOfThemInOrder) {
  Runtime runtime;
  // The far box is added before the near one, so a cast that returned the first collider it found,
  // or a list left in creation order, would fail.
  BoxCollider& far = AddBox(runtime, "Far", {0, 0, 9});
  BoxCollider& near = AddBox(runtime, "Near", {0, 0, 4});
  // It spans x from 4 to 6 and the ray runs along x = 0, so it must not appear in the list.
  AddBox(runtime, "Aside", {5, 0, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, hit));
  EXPECT_EQ(hit.collider, &near);
  EXPECT_FLOAT_EQ(hit.distance, 3);

  const std::vector<RaycastHit> all = Physics::RaycastAll(runtime, kForward);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, &near);
  EXPECT_EQ(all[1].collider, &far);
  EXPECT_FLOAT_EQ(all[1].distance, 8);
  // The limit applies to the full list as well: the near face at 3 stays and the one at 8 drops
  // out.
  EXPECT_EQ(Physics::RaycastAll(runtime, kForward, 5).size(), 1u);
}

// Bit n of the mask admits layer n. Only the near box is moved to layer 5; the far one keeps the
// default layer 0, which is why a mask of 1 finds it. A box that is masked out must not block the
// ray either: with all but 5, the far box is hit straight through the near one.
TEST(Raycast, TakesOnlyTheLayersInTheMask) {
  Runtime runtime;
  BoxCollider& near = AddBox(runtime, "Near", {0, 0, 4});
  BoxCollider& far = AddBox(runtime, "Far", {0, 0, 9});
  near.gameObject().set_layer(5);
  struct Case {
    const char* name;
    int mask;
    const Collider* expected;
  };
  for (const Case c :
       {Case{"all", Physics::kAllLayers, &near}, Case{"only 5", 1 << 5, &near},
        Case{"all but 5", ~(1 << 5), &far}, Case{"only 0", 1, &far}, Case{"none", 0, nullptr}}) {
    RaycastHit hit;
    const bool hits = Physics::Raycast(runtime, kForward, hit, Physics::kInfinity, c.mask);
    // The hit is read only when the cast succeeded; a miss counts as null, which matches the case
    // with an empty mask.
    EXPECT_EQ(hits ? hit.collider : nullptr, c.expected) << c.name;
  }
  near.gameObject().set_layer(Physics::kIgnoreRaycastLayer);
  RaycastHit hit;
  // No mask is passed here, so this checks the default one, which differs from kAllLayers.
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, hit));
  EXPECT_EQ(hit.collider, &far) << "the default mask leaves out the ignore layer";
}

// A 2 x 2 quad facing -Z, uvs (0,0) bottom-left to (1,1) top-right.
std::shared_ptr<Mesh> QuadMesh() {
  return std::make_shared<Mesh>(Mesh::Quad(2, 2));
}

// One placement of the quad and one ray along +Z. When hits is false the uv is left empty and is
// not compared.
struct QuadCase {
  const char* name;
  Vec3 euler, scale;
  Vec2 aim;  // where the ray crosses the quad's plane, world x and y
  bool hits;
  Vec2 uv;
};

class MeshRaycast : public ::testing::TestWithParam<QuadCase> {};

// The quad stands at z = 3 and the ray starts at z = 0 straight below the aim point in depth, so
// the distance is 3 in every case that hits, whatever the turn or scale within the plane.
TEST_P(MeshRaycast, GivesTheTextureCoordinateAtTheHit) {
  const QuadCase& c = GetParam();
  Runtime runtime;
  GameObject& object = runtime.CreateObject("Quad");
  object.transform().SetLocalPosition({0, 0, 3});
  object.transform().SetLocalEulerAngles(c.euler);
  object.transform().SetLocalScale(c.scale);
  object.AddComponent<MeshCollider>()->mesh = QuadMesh();
  RaycastHit hit;
  const bool hits = Physics::Raycast(runtime, {{c.aim, 0}, {0, 0, 1}}, hit);
  ASSERT_EQ(hits, c.hits);
  if (!hits) return;
  EXPECT_NEAR(hit.distance, 3, 1e-4f);
  ExpectNear(hit.point, {c.aim, 3}, "point");
  ExpectNear(hit.normal, {0, 0, -1}, "normal faces the ray");
  EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
}

// On the unturned 2 x 2 quad, u = (x + 1) / 2 and v = (y + 1) / 2, so (0.5, -0.5) gives (0.75,
// 0.25). Stretched first divides x by its scale: 1.5 / 2 = 0.75, so u = 0.875. Turned by 90
// degrees about Z, world (-0.5, 0) is local (0, 0.5), so v = 0.75. Mirrored maps x = 0.5 to local
// -0.5, so u = 0.25. A negative scale flips the winding, yet the quad must still count as facing
// the ray.
INSTANTIATE_TEST_SUITE_P(
    Quads, MeshRaycast,
    ::testing::Values(
        QuadCase{"Centre", {0, 0, 0}, {1, 1, 1}, {0, 0}, true, {0.5f, 0.5f}},
        QuadCase{"LowerRight", {0, 0, 0}, {1, 1, 1}, {0.5f, -0.5f}, true, {0.75f, 0.25f}},
        QuadCase{"UpperLeft", {0, 0, 0}, {1, 1, 1}, {-0.9f, 0.8f}, true, {0.05f, 0.9f}},
        QuadCase{"Outside", {0, 0, 0}, {1, 1, 1}, {1.1f, 0}, false, {}},
        QuadCase{"Stretched", {0, 0, 0}, {2, 1, 1}, {1.5f, 0}, true, {0.875f, 0.5f}},
        QuadCase{"Turned", {0, 0, 90}, {1, 1, 1}, {-0.5f, 0}, true, {0.5f, 0.75f}},
        QuadCase{"BackFacing", {0, 180, 0}, {1, 1, 1}, {0, 0}, false, {}},
        QuadCase{"Mirrored", {0, 0, 0}, {-1, 1, 1}, {0.5f, 0}, true, {0.25f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshColliders, FallBackToTheRenderersMeshAsAuthored) {
  Runtime runtime;
  GameObject& object = runtime.CreateObject("Body");
  object.transform().SetLocalPosition({0, 0, 3});
  auto mesh = QuadMesh();
  // A shape that would push the whole quad 10 units away.
  mesh->blendShapes.push_back({"away", std::vector<Vec3>(4, Vec3(0, 0, 10)), {}});
  auto* renderer = object.AddComponent<SkinnedMeshRenderer>();
  renderer->mesh = mesh;
  // At full weight the drawn quad would stand at z = 13, so a distance of 3 can only come from the
  // vertices as authored.
  renderer->SetBlendShapeWeight(0, 100);
  auto* collider = object.AddComponent<MeshCollider>();
  // The collider was given no mesh of its own, so it hands out the renderer's, the same object and
  // not a copy.
  EXPECT_EQ(collider->collisionMesh(), mesh.get());

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-4f) << "blend shapes do not move the collider";
  EXPECT_EQ(hit.collider, collider);

  // The new quad reaches only 0.25 from its centre, so a ray at (0.5, 0.5) passes beside it, while
  // it would have struck the old quad, which reached 1. The collider is not told of the change.
  renderer->mesh = std::make_shared<Mesh>(Mesh::Quad(0.5f, 0.5f));
  EXPECT_FALSE(Physics::Raycast(runtime, {{0.5f, 0.5f, 0}, {0, 0, 1}}))
      << "a new mesh on the renderer is taken up";
  renderer->mesh.reset();
  EXPECT_FALSE(Physics::Raycast(runtime, kForward)) << "no mesh, nothing to hit";
}

TEST(MeshColliders, GiveTheNearestTriangleOfAClosedMesh) {
  Runtime runtime;
  GameObject& object = runtime.CreateObject("Ball");
  object.transform().SetLocalPosition({0, 0, 10});
  object.AddComponent<MeshCollider>()->mesh = std::make_shared<Mesh>(Mesh::Sphere(2, 32, 16));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, hit));
  // The front lies at 10 - 2 = 8 and the back at 12. The wide tolerance allows for flat triangles,
  // which lie slightly inside the true sphere.
  EXPECT_NEAR(hit.distance, 8, 0.05f) << "the front of the ball, not its back";
  EXPECT_LT(hit.normal.z, -0.99f);
  EXPECT_FALSE(Physics::Raycast(runtime, {{0, 0, 10}, {0, 0, 1}})) << "inside sees only back faces";
}

// The first touch on a new body comes while its tree may still be built on
// a worker: the cast answers at once, from every triangle, with what the
// tree gives once it is there.
TEST(MeshColliders, CastWithoutWaitingForATreeStillBeingBuilt) {
  Runtime runtime;
  GameObject& object = runtime.CreateObject("Ball");
  object.transform().SetLocalPosition({0.3f, -0.2f, 10});
  auto ball = std::make_shared<Mesh>(Mesh::Sphere(2, 32, 16));
  // The builder blocks on this gate, which keeps the tree unfinished for as long as the test
  // needs.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // The build is registered under the collider's own key before the collider gets the mesh, so the
  // collider meets a build already under way. The builder holds a plain pointer to the mesh, which
  // has to stay alive until the build ends.
  ball->PrepareDerived<TriangleTree>(MeshCollider::TreeKey(), [opened, ball = ball.get()] {
    opened.wait();
    auto tree = std::make_shared<TriangleTree>();
    tree->Build(*ball);
    return std::shared_ptr<const TriangleTree>(std::move(tree));
  });
  object.AddComponent<MeshCollider>()->mesh = ball;
  // The cast runs on a thread of its own, so that one that blocks shows up as a timeout below and
  // does not hang the test.
  auto cast = std::async(std::launch::async, [&runtime] {
    RaycastHit hit;
    const bool met = Physics::Raycast(runtime, kForward, hit);
    return std::make_pair(met, hit);
  });
  const bool answered = cast.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The gate opens before the assertion. A future from std::async waits for its thread when
  // destroyed, so leaving the test with the gate shut would hang for good if the cast were waiting
  // on the tree.
  gate.set_value();
  ASSERT_TRUE(answered) << "the cast waited for the tree";
  const auto [met, early] = cast.get();
  ASSERT_TRUE(met);
  RaycastHit late;
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, late));
  // Exact equality is meant: going through all triangles and walking the tree must settle on the
  // same triangle and the same arithmetic.
  EXPECT_EQ(early.distance, late.distance);
  EXPECT_EQ(early.triangleIndex, late.triangleIndex);
  EXPECT_EQ(early.textureCoord, late.textureCoord);
}

// Where no worker builds the tree (the page), it is built a time box a
// frame; the casts meanwhile look at every triangle, build nothing, and
// find what the tree finds once it is done.
TEST(MeshColliders, CastWhileATreeHeldBackIsBuiltInTimeBoxes) {
  // This has to be on before the collider wakes, or the tree could go to a worker and nothing
  // would be left for the loop below.
  MeshDerivedData::HoldBackBuilds(true);
  Runtime runtime;
  GameObject& object = runtime.CreateObject("Ball");
  object.transform().SetLocalPosition({0.3f, -0.2f, 10});
  // The renderer's mesh, there when the collider wakes, as a body's is.
  object.AddComponent<MeshRenderer>()->mesh = std::make_shared<Mesh>(Mesh::Sphere(2, 96, 48));
  object.AddComponent<MeshCollider>();
  // Taken after the collider is added and before the first cast, so a tree built by that cast
  // would raise the count.
  const uint64_t before = TriangleTree::BuildCount();
  RaycastHit early;
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, early));
  EXPECT_EQ(TriangleTree::BuildCount(), before) << "the cast built the tree";
  int moments = 0;
  // One nanosecond is over almost as soon as it starts, so each call does only a small piece of
  // the build. The loop ends when nothing is held back any more, and a cast between the pieces
  // must keep finding the same triangle.
  while (MeshDerivedData::BuildOneHeldBack(std::chrono::nanoseconds(1))) {
    ++moments;
    RaycastHit during;
    ASSERT_TRUE(Physics::Raycast(runtime, kForward, during));
    EXPECT_EQ(during.triangleIndex, early.triangleIndex);
    // Ends the test if the build stops making progress, instead of looping for ever.
    ASSERT_LT(moments, 100000);
  }
  EXPECT_GT(moments, 2) << "built in one go";
  // However many pieces it took, the tree counts as one build, and none of the casts in between
  // added another.
  EXPECT_EQ(TriangleTree::BuildCount(), before + 1);
  RaycastHit late;
  ASSERT_TRUE(Physics::Raycast(runtime, kForward, late));
  EXPECT_EQ(early.distance, late.distance);
  EXPECT_EQ(early.triangleIndex, late.triangleIndex);
  EXPECT_EQ(early.textureCoord, late.textureCoord);
  // The switch is static and outlives this test, so it is put back for those that run after it.
  MeshDerivedData::HoldBackBuilds(false);
}

}  // namespace
}  // namespace suntan
