// The scene side of a frame: ray casts against a character-sized mesh and a
// few dozen boxes, and the draw list of a scene with a HUD. A frame has
// 16.7 ms on a 60 Hz display; a cast should cost well under 0.1 ms and the
// draw list well under 0.2 ms.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "platform/core/runtime.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan {
namespace {

// A body of about 16,000 triangles, 40 stencil boxes beside it, 150 props
// and a HUD of 60 images and 20 labels.
struct BusyScene {
  // The body runs after runtime, declared below, has been constructed. Each benchmark builds its
  // own scene ahead of the timed loop, so none of this is measured.
  BusyScene() {
    runtime.BuildScene([&] {
      GameObject& eye = runtime.CreateObject("Eye");
      eye.set_tag("MainCamera");
      eye.transform().SetLocalPosition({0, 0, -6});
      eye.AddComponent<Camera>();

      GameObject& body = runtime.CreateObject("Body");
      auto* skin = body.AddComponent<SkinnedMeshRenderer>();
      // 128 by 64 cells of two triangles come to 16,384, the figure rounded above.
      skin->mesh = std::make_shared<Mesh>(Mesh::Sphere(1.5f, 128, 64));
      skin->materials = {std::make_shared<Material>()};
      body.AddComponent<MeshCollider>();

      for (int i = 0; i < 40; ++i) {
        GameObject& stencil = runtime.CreateObject("Stencil" + std::to_string(i));
        // Eight columns and five rows, the integer division picking the row: i = 39 gives x = 4 +
        // 7 = 11 and y = 4 - 2 = 2. Starting at x = 4 keeps the boxes clear of the body, whose
        // radius is 1.5.
        stencil.transform().SetLocalPosition({4.0f + (i % 8), (i / 8) - 2.0f, 0});
        stencil.AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.1f};
      }
      const auto prop = std::make_shared<Mesh>(Mesh::Box(Vec3(0.3f)));
      for (int i = 0; i < 150; ++i) {
        GameObject& object = runtime.CreateObject("Prop" + std::to_string(i));
        // Fifteen across and ten deep, so i = 149 stands at x = 7, z = 9. The props share one mesh
        // but have a material each, and they get no collider: they are there for the draw list.
        object.transform().SetLocalPosition({(i % 15) - 7.0f, -3.0f, (i / 15) * 1.0f});
        auto* renderer = object.AddComponent<MeshRenderer>();
        renderer->mesh = prop;
        renderer->materials = {std::make_shared<Material>()};
      }

      GameObject& canvas = runtime.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      for (int i = 0; i < 60; ++i) {
        GameObject& image = runtime.CreateObject("Image" + std::to_string(i), &canvas.transform());
        auto* rect = image.AddComponent<RectTransform>();
        // Six columns by ten rows, 80 apart: i = 59 lands at (200, 320).
        rect->anchoredPosition = {(i % 6) * 80.0f - 200, (i / 6) * 80.0f - 400};
        image.AddComponent<Image>();
      }
      for (int i = 0; i < 20; ++i) {
        GameObject& label = runtime.CreateObject("Label" + std::to_string(i), &canvas.transform());
        label.AddComponent<RectTransform>()->anchoredPosition = {0, i * 40.0f - 400};
        label.AddComponent<TextLabel>()->text = "Level " + std::to_string(i);
      }
    });
  }
  Runtime runtime;
};

void BM_RaycastHittingTheBody(benchmark::State& state) {
  BusyScene scene;
  // Starts 6 in front of the body's centre and meets the sphere near z = -1.46, about 4.5 along,
  // well within the limit of 100.
  const Ray ray{{0.3f, 0.2f, -6}, glm::normalize(Vec3(0, 0, 1))};
  for (auto _ : state) {
    RaycastHit hit;
    benchmark::DoNotOptimize(Physics::Raycast(scene.runtime, ray, hit, 100));
  }
}
BENCHMARK(BM_RaycastHittingTheBody)->Unit(benchmark::kMicrosecond);

void BM_RaycastMissingEverything(benchmark::State& state) {
  BusyScene scene;
  // At y = 10 the ray passes over the body, which ends at 1.5, and over the top row of stencils,
  // which ends at 2.25.
  const Ray ray{{0, 10, -6}, {0, 0, 1}};
  for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(scene.runtime, ray, 100));
}
BENCHMARK(BM_RaycastMissingEverything)->Unit(benchmark::kMicrosecond);

void BM_PressOnAStencil(benchmark::State& state) {
  BusyScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(PointerHit(scene.runtime, {500, 480}));
}
BENCHMARK(BM_PressOnAStencil)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList(benchmark::State& state) {
  BusyScene scene;
  // Kept outside the loop, so one list serves every pass as it would from frame to frame; the
  // counters below read what the last pass left in it.
  DrawList list;
  for (auto _ : state) {
    BuildDrawList(scene.runtime, {1080, 1920}, list);
    benchmark::DoNotOptimize(list.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(list.meshes.size());
  state.counters["ui"] = static_cast<double>(list.ui.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN()
