#include <algorithm>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {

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
  // What the decisions see of them, in the same order.
  state.sceneDraws.clear();
  for (auto* draws : {&state.opaque, &state.transparent}) {
    for (PreparedDraw& d : *draws) {
      d.index = static_cast<int>(state.sceneDraws.size());
      SceneDraw seen;
      seen.instanceKey = d.draw->instanceKey;
      seen.meshId = d.gpu->meshId;
      seen.worldBounds = d.worldBounds;
      seen.castShadows = d.draw->castShadows;
      state.sceneDraws.push_back(seen);
    }
  }
  state.stats.meshUploads += meshCounters.meshUploads;
  state.stats.morphUploads += meshCounters.morphUploads;
  state.stats.texturesCreated += textureCounters.created;
  state.stats.textureRowsUploaded += textureCounters.rowsUploaded;
  state.stats.textureRunsUploaded += textureCounters.runsUploaded;
  state.stats.textureRowsCopiedOnGpu += textureCounters.rowsCopiedOnGpu;
}

}  // namespace suntan::gl
