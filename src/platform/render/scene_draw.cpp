/*
 * Turns the runtime's enabled components into one frame's draw list. BuildDrawList resets the
 * list, adds the sun, then the camera and meshes, and runs the installed extensions last, so they
 * see the finished scene part. Without a camera the sun and the extensions are still handled.
 */
#include "platform/render/scene_draw.h"

#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/enabled_components.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace suntan {
namespace {

// Held as a service, so each runtime has its own extensions.
struct DrawListExtensions {
  std::vector<DrawListExtension> extensions;
};

void AddSun(Runtime& runtime, DrawList& list) {
  const Light* light = Light::sun(runtime);
  if (!light) {
    // A default SunLight shines at intensity 1, so a scene without a Light has to put it out; the
    // ambient stays at its default.
    list.sun.intensity = 0.0f;
    return;
  }
  list.sun.direction = light->direction();
  list.sun.color = light->color;
  list.sun.intensity = light->intensity;
  list.ambient = light->ambientColor;
}

void AddRenderer(const MeshRenderer& renderer, DrawList& list) {
  const Mesh* mesh = renderer.mesh.get();
  if (!mesh) return;
  MeshDraw draw;
  draw.mesh = mesh;
  draw.instanceKey = renderer.instanceKey();
  draw.world = renderer.transform().localToWorldMatrix();
  draw.castShadows = renderer.castShadows;
  draw.receiveShadows = renderer.receiveShadows;
  if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
    // Weights beyond the mesh's shapes are cut off: five weights on a mesh with three shapes pass
    // on three.
    const size_t shapes = std::min(skinned->blendShapeWeights.size(), mesh->blendShapes.size());
    draw.blendShapeWeights.assign(skinned->blendShapeWeights.begin(),
                                  skinned->blendShapeWeights.begin() + shapes);
  }
  if (renderer.materials.empty()) {
    // Without materials the mesh is still drawn once, with the default material of MeshDraw.
    list.meshes.push_back(std::move(draw));
    return;
  }
  for (size_t i = 0; i < renderer.materials.size(); ++i) {
    const std::shared_ptr<Material>& material = renderer.materials[i];
    // Every material but the last copies the draw and the last one moves it, so a single material
    // costs no copy of the weights.
    MeshDraw& placed = i + 1 < renderer.materials.size()
                           ? list.meshes.emplace_back(draw)
                           : list.meshes.emplace_back(std::move(draw));
    placed.material = material ? *material : Material{};
  }
}

}  // namespace

void AddDrawListExtension(Runtime& runtime, DrawListExtension extension) {
  auto* extensions = runtime.service<DrawListExtensions>();
  if (!extensions) {
    auto made = std::make_shared<DrawListExtensions>();
    extensions = made.get();
    runtime.SetService(made);
  }
  extensions->extensions.push_back(std::move(extension));
}

void BuildDrawList(Runtime& runtime, const Vec2 framebufferSize, DrawList& list) {
  list.camera = DrawCamera{};
  list.sun = SunLight{};
  // Read from a fresh DrawList, so the default is written in one place only.
  static const Color kDefaultAmbient = DrawList{}.ambient;
  list.ambient = kDefaultAmbient;
  list.meshes.clear();
  list.ui.clear();
  AddSun(runtime, list);
  if (const Camera* camera = Camera::main(runtime)) {
    list.camera = camera->ToDrawCamera();
    for (const MeshRenderer* renderer : EnabledComponents<MeshRenderer>::In(runtime))
      AddRenderer(*renderer, list);
  }
  if (const auto* extensions = runtime.service<DrawListExtensions>()) {
    // By index: an extension may install another.
    for (size_t i = 0; i < extensions->extensions.size(); ++i) {
      // Copied before the call, because installing another extension may move the vector's
      // elements while this one runs. The size is read again each turn, so the new one runs in
      // this same frame.
      const DrawListExtension extension = extensions->extensions[i];
      extension(runtime, framebufferSize, list);
    }
  }
}

DrawList BuildDrawList(Runtime& runtime, const Vec2 framebufferSize) {
  DrawList list;
  BuildDrawList(runtime, framebufferSize, list);
  return list;
}

}  // namespace suntan
