#pragma once

#include <vector>

#include "platform/core/registry.h"
#include "platform/render/mesh_renderer.h"

namespace suntan {

// A mesh renderer whose mesh is bent by its blend shapes: one weight per
// shape, 0..100. The mesh itself stays as authored; the renderer morphs a
// copy of its own.
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  std::vector<float> blendShapeWeights;

  // Weights are held to 0..100. An index is kept even past the mesh's shapes
  // (the mesh may be swapped later) but only the mesh's shapes are drawn;
  // negative indices and absurdly large ones are ignored.
  void SetBlendShapeWeight(int index, float weight);
  // 0 for an index that has no weight yet.
  float GetBlendShapeWeight(int index) const;
  int blendShapeCount() const;

  static void Bind(TypeBuilder<SkinnedMeshRenderer>& b) {
    b.Extends<MeshRenderer>();
    SUNTAN_FIELD(b, blendShapeWeights);
  }
};

}  // namespace suntan
