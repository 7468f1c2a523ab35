#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace suntan {

// Draws a shared mesh at its object's placement, once per material.
class MeshRenderer : public Component {
 public:
  MeshRenderer();

  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  // The first material as shared with other renderers; nullptr when none.
  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // The first material as this renderer's own copy, made on first use so that
  // changing it leaves every other renderer alone. Assigning a shared material
  // afterwards drops the copy.
  Material* material();

  // Stable for the life of this renderer and unique among renderers: the key
  // under which the renderer keeps this renderer's morphed vertices.
  uint64_t instanceKey() const { return instanceKey_; }

  void OnEnable() final;
  void OnDisable() final;

  static void Bind(TypeBuilder<MeshRenderer>& b) {
    SUNTAN_FIELD(b, mesh);
    SUNTAN_FIELD(b, materials);
    SUNTAN_FIELD(b, castShadows);
    SUNTAN_FIELD(b, receiveShadows);
  }

 private:
  uint64_t instanceKey_;
  std::weak_ptr<const Material> ownCopy_;
};

}  // namespace suntan
