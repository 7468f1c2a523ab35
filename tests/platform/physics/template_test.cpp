/*
 * Tests that objects instantiated from a template take part in drawing and ray casts while the
 * template itself stays out of both. One template with a box on its root and a quad on a child is
 * copied twice along the ray, and layers in the mask choose which collider answers. Distances then
 * show that the colliders' fields and the renderer's mesh came across to the copies.
 */
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_types.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/scene_draw.h"

namespace suntan {
namespace {

// Stencils are copied from templates: the copies must draw and be hit like
// the authored object, and switching one copy's collider leaves the others.
TEST(TemplateCopies, DrawAndTakeRayCastsWithTheTemplatesFields) {
  // Declared before the runtime, which is given a pointer to it, so that it is destroyed after the
  // runtime.
  TypeRegistry registry;
  RegisterRenderTypes(registry);
  RegisterPhysicsTypes(registry);
  Runtime runtime;
  runtime.set_registry(&registry);
  runtime.CreateObject("Eye").AddComponent<Camera>();

  GameObject& stencil = runtime.CreateTemplateObject("Stencil");
  stencil.set_layer(3);
  auto* box = stencil.AddComponent<BoxCollider>();
  // With a depth of 0.1 the box's near face lies 0.45 beyond the object, behind the child's quad,
  // so the two give different distances.
  box->center = {0, 0, 0.5f};
  box->size = {1, 1, 0.1f};
  GameObject& shape = runtime.CreateTemplateObject("Shape", &stencil.transform());
  auto* renderer = shape.AddComponent<MeshRenderer>();
  renderer->mesh = std::make_shared<Mesh>(Mesh::Quad(1, 1));
  renderer->materials = {std::make_shared<Material>()};
  renderer->castShadows = false;
  // Left without a mesh, so a copy's collider must find the mesh through the renderer copied along
  // with it.
  shape.AddComponent<MeshCollider>();
  EXPECT_FALSE(Physics::Raycast(runtime, {{0, 0, -5}, {0, 0, 1}})) << "templates never take part";
  EXPECT_TRUE(BuildDrawList(runtime, {540, 960}).meshes.empty());

  GameObject* first = runtime.Instantiate(stencil);
  GameObject* second = runtime.Instantiate(stencil);
  first->transform().SetLocalPosition({0, 0, 2});
  second->transform().SetLocalPosition({0, 0, 4});

  const Ray ray{{0, 0, -5}, {0, 0, 1}};
  GameObject& firstShape = first->transform().GetChild(0)->gameObject();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(runtime, ray, hit));
  EXPECT_EQ(hit.gameObject, &firstShape) << "the first copy's quad";
  // From z -5 to the quad at z 2 is 7. The box of the same copy lies behind it at 7 + 0.45 = 7.45,
  // which the cast on layer 3 finds because the child did not take its parent's layer.
  EXPECT_NEAR(hit.distance, 7, 1e-4f);

  ASSERT_TRUE(Physics::Raycast(runtime, ray, hit, Physics::kInfinity, 1 << 3));
  EXPECT_EQ(hit.gameObject, first) << "only the stencil's own layer: its box";
  EXPECT_NEAR(hit.distance, 7.45f, 1e-4f) << "copied with its centre and size";

  first->GetComponent<BoxCollider>()->set_enabled(false);
  ASSERT_TRUE(Physics::Raycast(runtime, ray, hit, Physics::kInfinity, 1 << 3));
  EXPECT_EQ(hit.gameObject, second);
  EXPECT_TRUE(box->enabled()) << "the template's own collider is untouched";

  const DrawList list = BuildDrawList(runtime, {540, 960});
  ASSERT_EQ(list.meshes.size(), 2u);
  EXPECT_FALSE(list.meshes[0].castShadows);
  // Both copies draw the same mesh, so the key is what tells the two instances apart.
  EXPECT_NE(list.meshes[0].instanceKey, list.meshes[1].instanceKey);
  EXPECT_EQ(list.meshes[0].mesh, renderer->mesh.get()) << "the mesh is shared, not copied";
}

}  // namespace
}  // namespace suntan
