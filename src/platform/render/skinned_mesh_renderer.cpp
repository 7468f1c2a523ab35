/*
 * Stores blend-shape weights by index, apart from the mesh, so they can be set before one is
 * assigned.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>

namespace suntan {
namespace {
// Bounds how far a single stray index can grow the weight list.
constexpr int kMostBlendShapes = 1024;
}  // namespace

int SkinnedMeshRenderer::blendShapeCount() const {
  return mesh ? static_cast<int>(mesh->blendShapes.size()) : 0;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(const int index, const float weight) {
  if (index < 0 || index >= kMostBlendShapes) return;
  // Gaps fill with zero: index 3 on an empty list makes four weights.
  if (blendShapeWeights.size() <= static_cast<size_t>(index))
    blendShapeWeights.resize(index + 1, 0.0f);
  blendShapeWeights[index] = std::clamp(weight, 0.0f, 100.0f);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(const int index) const {
  if (index < 0 || static_cast<size_t>(index) >= blendShapeWeights.size()) return 0.0f;
  return blendShapeWeights[index];
}

}  // namespace suntan
