#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {

Bounds TransformBounds(const Bounds& local, const Mat4& world) {
  Bounds out;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 w = Vec3(world * Vec4(local.corner(corner), 1.0f));
    out.min = corner == 0 ? w : glm::min(out.min, w);
    out.max = corner == 0 ? w : glm::max(out.max, w);
  }
  return out;
}

void PrepareMeshDraws(State& state, const DrawList& list) {
  state.opaque.clear();
  state.transparent.clear();
  MeshCache::Counters meshCounters;
  TextureCache::Counters textureCounters;
  const Mat4 view = list.camera.ViewMatrix();
  for (const MeshDraw& draw : list.meshes) {
    const MeshCache::GpuMesh* gpu = state.meshes->Prepare(draw, state.frame, meshCounters);
    if (gpu == nullptr) continue;
    PreparedDraw prepared;
    prepared.draw = &draw;
    prepared.gpu = gpu;
    prepared.texture =
        draw.material.mainTexture
            ? state.textures->Sync(draw.material.mainTexture, state.frame, textureCounters)
            : state.whiteTexture;
    prepared.worldBounds = TransformBounds(gpu->bounds, draw.world);
    prepared.viewDepth = (view * Vec4(prepared.worldBounds.center(), 1.0f)).z;
    prepared.farViewDepth = TransformBounds(prepared.worldBounds, view).max.z;
    if (draw.material.blend == BlendMode::Transparent) {
      state.transparent.push_back(prepared);
    } else {
      state.opaque.push_back(prepared);
    }
  }
  // Nearest first, so the depth test throws away the sky and the sand
  // hidden behind the lounger and the body before they are shaded. By the
  // farthest corner: the ground that a prop stands on reaches further back
  // than the prop, though its centre may lie nearer.
  std::stable_sort(
      state.opaque.begin(), state.opaque.end(),
      [](const PreparedDraw& a, const PreparedDraw& b) { return a.farViewDepth < b.farViewDepth; });
  // Farthest first, so nearer see-through surfaces blend over farther ones.
  std::stable_sort(
      state.transparent.begin(), state.transparent.end(),
      [](const PreparedDraw& a, const PreparedDraw& b) { return a.viewDepth > b.viewDepth; });
  state.stats.meshUploads += meshCounters.meshUploads;
  state.stats.morphUploads += meshCounters.morphUploads;
  state.stats.texturesCreated += textureCounters.created;
  state.stats.textureRowsUploaded += textureCounters.rowsUploaded;
  state.stats.textureRunsUploaded += textureCounters.runsUploaded;
  state.stats.textureRowsCopiedOnGpu += textureCounters.rowsCopiedOnGpu;
}

}  // namespace suntan::gl
