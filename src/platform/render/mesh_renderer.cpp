/*
 * Lists the renderer while it is enabled and manages its first material slot. SetSharedMaterial
 * puts a material there as it is; material() replaces it with a private copy once and then returns
 * that copy until the slot is given something else.
 */
#include "platform/render/mesh_renderer.h"

#include <atomic>

#include "platform/core/game_object.h"
#include "platform/render/enabled_components.h"

namespace suntan {
namespace {
uint64_t NextInstanceKey() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace

MeshRenderer::MeshRenderer() : instanceKey_(NextInstanceKey()) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials.empty()) materials.resize(1);
  materials[0] = std::move(material);
}

Material* MeshRenderer::material() {
  if (materials.empty()) materials.resize(1);
  std::shared_ptr<Material>& first = materials[0];
  // Held weakly: a dropped copy's address may come back as another material.
  if (!first || first != ownCopy_.lock()) {
    // An empty slot gets a default material. The copy is shallow, so its main texture is still
    // shared.
    first = first ? std::make_shared<Material>(*first) : std::make_shared<Material>();
    ownCopy_ = first;
  }
  return first.get();
}

void MeshRenderer::OnEnable() {
  EnabledComponents<MeshRenderer>::Of(runtime()).Add(this);
}
void MeshRenderer::OnDisable() {
  EnabledComponents<MeshRenderer>::Of(runtime()).Remove(this);
}

}  // namespace suntan
