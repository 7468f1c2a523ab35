/*
 * Tests how renderers hand out materials and hold blend shape weights, and how BuildDrawList turns
 * a scene into a flat list of mesh draws with camera, sun and ambient light. The first tests put
 * bare components on a Runtime, while the draw list tests share one fixture scene mixing objects
 * that must be listed with objects that must be left out. Those tests build the list, in some
 * cases after changing the scene, and read its entries by index, so they rely on the lounger being
 * listed before the suit.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace suntan {
namespace {

std::shared_ptr<Material> MakeMaterial(const std::string& name, const Color& color) {
  auto material = std::make_shared<Material>();
  material->name = name;
  material->color = color;
  return material;
}

TEST(RendererMaterials, AnOwnCopyIsMadeOnFirstUseAndLeavesOthersAlone) {
  Runtime runtime;
  const auto shared = MakeMaterial("skin", Color::White());
  auto* a = runtime.CreateObject("A").AddComponent<MeshRenderer>();
  auto* b = runtime.CreateObject("B").AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // The first call to material() swaps the shared material for a private copy, and from then on
  // sharedMaterial() returns that copy too. Renderer b still points at the original, so painting a
  // red must leave b alone.
  Material* own = a->material();
  own->color = {1, 0, 0, 1};
  EXPECT_EQ(a->material(), own) << "one copy, kept";
  EXPECT_EQ(a->sharedMaterial(), own) << "the copy is what the renderer draws";
  EXPECT_EQ(own->name, "skin");
  EXPECT_EQ(shared->color, Color::White()) << "the shared material is untouched";
  EXPECT_EQ(b->sharedMaterial(), shared.get());

  // Assigning the shared material again has to drop the red copy. If the old copy were kept,
  // material() would still return red here instead of white.
  a->SetSharedMaterial(shared);
  EXPECT_EQ(a->material()->color, Color::White())
      << "a newly assigned shared material is copied anew";
  a->material()->color = {0, 1, 0, 1};
  EXPECT_EQ(shared->color, Color::White());

  auto* bare = runtime.CreateObject("Bare").AddComponent<MeshRenderer>();
  EXPECT_EQ(bare->sharedMaterial(), nullptr);
  ASSERT_NE(bare->material(), nullptr) << "a renderer without material gets a plain one";
  EXPECT_EQ(bare->material()->color, Color::White());
}

TEST(BlendShapeWeights, AreHeldToTheirRangeAndIgnoreNegativeIndices) {
  Runtime runtime;
  auto* skinned = runtime.CreateObject("Suit").AddComponent<SkinnedMeshRenderer>();
  struct Case {
    int index;
    float weight;
    float readBack;
  };
  // Weights are clamped to 0..100: 140 reads back as 100 and -5 as 0. The indices run from 0 to 3,
  // so the renderer ends up with four stored weights.
  for (const Case& c : {Case{0, 50, 50}, Case{1, 140, 100}, Case{2, -5, 0}, Case{3, 100, 100}}) {
    skinned->SetBlendShapeWeight(c.index, c.weight);
    EXPECT_EQ(skinned->GetBlendShapeWeight(c.index), c.readBack) << "shape " << c.index;
  }
  // The size check below proves that neither the write to -1 nor the read of 99 made the list grow
  // beyond the four entries set above.
  skinned->SetBlendShapeWeight(-1, 30);
  EXPECT_EQ(skinned->GetBlendShapeWeight(-1), 0);
  EXPECT_EQ(skinned->GetBlendShapeWeight(99), 0) << "never set";
  EXPECT_EQ(skinned->blendShapeWeights.size(), 4u);
}

// A camera, a sun and a few renderers, some of which must not be drawn.
struct SmallScene {
  // The members below are initialized before this body runs, so both meshes exist when the objects
  // take them. BuildScene must have run its callback by the time it returns, because skinned is
  // dereferenced right after it.
  SmallScene() {
    quad->name = "quad";
    shaped->name = "shaped";
    // The shapes carry no data. Their number matters, since a draw may hold at most two weights
    // for this mesh.
    shaped->blendShapes.resize(2);
    runtime.BuildScene([&] {
      GameObject& eye = runtime.CreateObject("Eye");
      eye.set_tag("MainCamera");
      eye.transform().SetLocalPosition({0, 1, -5});
      camera = eye.AddComponent<Camera>();
      camera->fieldOfView = 50;

      GameObject& sunObject = runtime.CreateObject("Sun");
      sunObject.transform().SetLocalEulerAngles({90, 0, 0});  // straight down
      sun = sunObject.AddComponent<Light>();
      sun->color = {1, 0.9f, 0.8f, 1};
      sun->intensity = 1.5f;
      sun->ambientColor = {0.2f, 0.3f, 0.4f, 1};

      GameObject& lounger = runtime.CreateObject("Lounger");
      lounger.transform().SetLocalPosition({2, 0, 0});
      plain = lounger.AddComponent<MeshRenderer>();
      plain->mesh = quad;
      // Two materials on one mesh make two draws that share one instance key.
      plain->materials = {MakeMaterial("wood", {0.5f, 0.3f, 0.1f, 1}),
                          MakeMaterial("varnish", {1, 1, 1, 0.5f})};
      // The lounger casts no shadows and the suit receives none, so a draw that mixed up the two
      // flags would be caught.
      plain->castShadows = false;

      GameObject& body = runtime.CreateObject("Body");
      // Body keeps its default transform, so the suit's world matrix comes from the suit's own
      // local values.
      GameObject& suit = runtime.CreateObject("Suit", &body.transform());
      suit.transform().SetLocalScale({2, 2, 2});
      skinned = suit.AddComponent<SkinnedMeshRenderer>();
      skinned->mesh = shaped;
      skinned->materials = {MakeMaterial("suit", {0, 0, 1, 1})};
      skinned->receiveShadows = false;

      // Three separate reasons not to be drawn follow: an inactive object, a disabled renderer and
      // a renderer without a mesh.
      GameObject& hidden = runtime.CreateObject("Hidden");
      hidden.AddComponent<MeshRenderer>()->mesh = quad;
      hidden.SetActive(false);
      auto* off = runtime.CreateObject("Off").AddComponent<MeshRenderer>();
      off->mesh = quad;
      off->set_enabled(false);
      runtime.CreateObject("NoMesh").AddComponent<MeshRenderer>();
    });
    skinned->SetBlendShapeWeight(0, 25);
    skinned->SetBlendShapeWeight(1, 75);
    skinned->SetBlendShapeWeight(2, 100);  // past the mesh's shapes
  }

  Runtime runtime;
  std::shared_ptr<Mesh> quad = std::make_shared<Mesh>(Mesh::Quad(1, 1));
  std::shared_ptr<Mesh> shaped = std::make_shared<Mesh>(Mesh::Box(Vec3(1)));
  // These stay null until the constructor's callback fills them. Tests use them to change the
  // scene after it is built.
  Camera* camera = nullptr;
  Light* sun = nullptr;
  MeshRenderer* plain = nullptr;
  SkinnedMeshRenderer* skinned = nullptr;
};

TEST(DrawListOfAScene, ListsTheCameraTheSunAndEveryDrawnRenderer) {
  SmallScene scene;
  const DrawList list = BuildDrawList(scene.runtime, {1080, 1920});

  EXPECT_EQ(list.camera.position, Vec3(0, 1, -5));
  EXPECT_EQ(list.camera.fieldOfView, 50);
  // The direction comes from a rotation by 90 degrees, which leaves rounding errors, hence the
  // tolerance.
  EXPECT_NEAR(list.sun.direction.y, -1.0f, 1e-5f);
  EXPECT_EQ(list.sun.color, (Color{1, 0.9f, 0.8f, 1}));
  EXPECT_EQ(list.sun.intensity, 1.5f);
  EXPECT_EQ(list.ambient, (Color{0.2f, 0.3f, 0.4f, 1}));

  ASSERT_EQ(list.meshes.size(), 3u) << "two materials on the lounger, one on the suit";
  const MeshDraw& wood = list.meshes[0];
  const MeshDraw& varnish = list.meshes[1];
  const MeshDraw& suit = list.meshes[2];
  EXPECT_EQ(wood.mesh, scene.quad.get());
  EXPECT_EQ(wood.material.name, "wood");
  EXPECT_EQ(varnish.material.name, "varnish");
  EXPECT_EQ(wood.instanceKey, varnish.instanceKey) << "one renderer, one key";
  EXPECT_FALSE(wood.castShadows);
  EXPECT_TRUE(wood.receiveShadows);
  // The matrix is indexed by column: world[3] holds the position and world[0] the x axis, whose
  // length 2 on the suit shows its scale.
  EXPECT_EQ(wood.world[3], Vec4(2, 0, 0, 1));
  EXPECT_TRUE(wood.blendShapeWeights.empty());

  EXPECT_EQ(suit.mesh, scene.shaped.get());
  EXPECT_EQ(suit.material.name, "suit");
  EXPECT_EQ(suit.blendShapeWeights, (std::vector<float>{25, 75})) << "only the mesh's shapes";
  EXPECT_TRUE(suit.castShadows);
  EXPECT_FALSE(suit.receiveShadows);
  EXPECT_EQ(suit.world[0], Vec4(2, 0, 0, 0)) << "scaled by its transform";
  EXPECT_NE(suit.instanceKey, wood.instanceKey);
}

TEST(DrawListOfAScene, KeepsInstanceKeysAcrossFramesAndFollowsChanges) {
  SmallScene scene;
  const DrawList first = BuildDrawList(scene.runtime, {540, 960});
  scene.skinned->transform().SetLocalPosition({0, 3, 0});
  scene.skinned->SetBlendShapeWeight(0, 90);
  // This removes the lounger's two draws, so the suit moves from index 2 to index 0. Its key must
  // stay the same, which rules out a key made from the place in the list.
  scene.plain->gameObject().SetActive(false);
  scene.runtime.Step(1.0 / 60);
  DrawList second;
  BuildDrawList(scene.runtime, {540, 960}, second);
  ASSERT_EQ(second.meshes.size(), 1u) << "the lounger was hidden";
  EXPECT_EQ(second.meshes[0].instanceKey, first.meshes[2].instanceKey);
  EXPECT_EQ(second.meshes[0].blendShapeWeights[0], 90);
  EXPECT_EQ(second.meshes[0].world[3], Vec4(0, 3, 0, 1));
}

TEST(DrawListOfAScene, WithoutACameraOrLightDrawsNoMeshAndNoSun) {
  SmallScene scene;
  // The renderers are still active here, so the empty mesh list is due to the camera alone.
  // Ambient light comes from the light component and falls back to the default of an empty
  // DrawList.
  scene.camera->set_enabled(false);
  scene.sun->gameObject().SetActive(false);
  const DrawList list = BuildDrawList(scene.runtime, {540, 960});
  EXPECT_TRUE(list.meshes.empty());
  EXPECT_EQ(list.sun.intensity, 0.0f);
  EXPECT_EQ(list.ambient, DrawList{}.ambient);
}

TEST(DrawListOfAScene, ExtensionsAddTheirPartAfterTheScene) {
  SmallScene scene;
  std::vector<Vec2> sizes;
  AddDrawListExtension(scene.runtime, [&](Runtime&, const Vec2 size, DrawList& list) {
    sizes.push_back(size);
    EXPECT_EQ(list.meshes.size(), 3u) << "the scene is listed first";
    list.ui.emplace_back(UiImage{});
  });
  DrawList list = BuildDrawList(scene.runtime, {800, 600});
  EXPECT_EQ(list.ui.size(), 1u);
  // If the list were not cleared first, the extension would see 6 meshes instead of 3 and ui would
  // hold 2 images. The recorded sizes show that extensions run for both forms of the call.
  BuildDrawList(scene.runtime, {800, 600}, list);
  EXPECT_EQ(list.ui.size(), 1u) << "a reused list starts empty";
  EXPECT_EQ(sizes, (std::vector<Vec2>{{800, 600}, {800, 600}}));
}

}  // namespace
}  // namespace suntan
