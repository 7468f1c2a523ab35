#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

void GrowBounds(Bounds& bounds, const Bounds& other, const bool first) {
  bounds.min = first ? other.min : glm::min(bounds.min, other.min);
  bounds.max = first ? other.max : glm::max(bounds.max, other.max);
}

template <typename Visit>
void ForEachCaster(const State& state, Visit&& visit) {
  for (const auto* draws : {&state.opaque, &state.transparent}) {
    for (const PreparedDraw& d : *draws) {
      if (d.draw->castShadows) visit(d);
    }
  }
}

struct ShadowFit {
  Mat4 lightViewProjection{1.0f};
  Mat4 textureMatrix{1.0f};
  float normalOffset = 0.0f;
};

bool FitShadowToCasters(const State& state, const SunLight& sun, ShadowFit& shadow) {
  Bounds casters;
  bool any = false;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    GrowBounds(casters, d.worldBounds, !any);
    any = true;
  });
  if (!any) return false;

  const Vec3 travel = SunTravel(sun);
  const float radius = std::max(glm::length(casters.size()) * 0.5f, 1e-3f);
  const Vec3 up = std::abs(travel.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view =
      glm::lookAtLH(casters.center() - travel * (radius * 2.0f), casters.center(), up);

  Bounds light;
  bool first = true;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    GrowBounds(light, TransformBounds(d.worldBounds, view), first);
    first = false;
  });
  // A margin keeps the casters off the map's edge texels, which the
  // receivers outside the map would otherwise read. The depth range has
  // more room: it costs no texels, and a caster that moves towards the sun
  // or away from it (the sunbather sitting up) stays inside the fit instead
  // of having every caster drawn again each frame.
  const Vec3 extent = light.size();
  const Vec2 margin = Vec2(extent) * 0.02f + Vec2(1e-3f);
  const float depthMargin = extent.z * 0.1f + 1e-3f;
  const Mat4 projection =
      glm::orthoLH_NO(light.min.x - margin.x, light.max.x + margin.x, light.min.y - margin.y,
                      light.max.y + margin.y, light.min.z - depthMargin, light.max.z + depthMargin);
  shadow.lightViewProjection = projection * view;
  const Mat4 toTexture = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.5f)), Vec3(0.5f));
  shadow.textureMatrix = toTexture * shadow.lightViewProjection;
  const float texelWorld =
      std::max(extent.x + 2 * margin.x, extent.y + 2 * margin.y) / kShadowMapSize;
  shadow.normalOffset = texelWorld * 1.5f;
  return true;
}

// Whether the map's projection still serves this frame's casters: each lies
// inside it, off its edge texels, and the map is at most a little coarser
// than a fresh fit. Keeping it lets a caster turn or move about without the
// still casters being drawn again.
bool FitStillServes(const State& state, const Vec3& sun, const ShadowFit& fresh) {
  const ShadowMap& shadow = state.shadow;
  if (!shadow.fitted || shadow.fittedSun != sun) return false;
  if (shadow.normalOffset > fresh.normalOffset * 1.1f) return false;
  bool inside = true;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    const Bounds clip = TransformBounds(d.worldBounds, shadow.lightViewProjection);
    inside = inside && glm::all(glm::greaterThanEqual(clip.min, Vec3(-0.975f, -0.975f, -0.99f))) &&
             glm::all(glm::lessThanEqual(clip.max, Vec3(0.975f, 0.975f, 0.99f)));
  });
  return inside;
}

// A caster that has not moved for this many frames joins the still map.
constexpr uint64_t kSettleFrames = 90;

// Everything a caster's depth depends on, as bytes to compare.
void CasterInputs(const PreparedDraw& d, std::vector<uint8_t>& bytes) {
  bytes.clear();
  Append(bytes, d.gpu);
  Append(bytes, d.gpu->vertexArray);
  Append(bytes, d.gpu->indexCount);
  Append(bytes, d.gpu->meshId);
  Append(bytes, d.draw->world);
  for (const float weight : d.draw->blendShapeWeights) Append(bytes, weight);
  Append(bytes, d.draw->blendShapeWeights.size());
}

}  // namespace

bool Moving(const State& state, const ShadowCaster& caster) {
  return caster.movedFrame != 0 && state.frame - caster.movedFrame < kSettleFrames;
}

namespace {

// Matches this frame's casters to the map's records. True when one moved,
// came or went; `stillStale` is set when the still map holds a caster that is
// no longer where it was drawn.
bool MatchCasters(State& state, std::vector<uint8_t>& scratch, bool& stillStale) {
  std::vector<ShadowCaster>& casters = state.shadow.casters;
  for (ShadowCaster& caster : casters) caster.draw = nullptr;
  bool changed = false;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    const uint64_t key = d.draw->instanceKey;
    const uint64_t meshId = d.gpu->meshId;
    int ordinal = 0;
    const auto found = FindRecord(casters, key, meshId, ordinal);
    CasterInputs(d, scratch);
    if (found == casters.end()) {
      casters.push_back({key, meshId, ordinal, scratch, 0, false, &d});
      changed = true;
      return;
    }
    found->draw = &d;
    if (found->inputs != scratch) {
      found->inputs = scratch;
      found->movedFrame = state.frame;
      stillStale = stillStale || found->inStill;
      changed = true;
    }
  });
  std::erase_if(casters, [&](const ShadowCaster& c) {
    if (c.draw != nullptr) return false;
    stillStale = stillStale || c.inStill;
    changed = true;
    return true;
  });
  return changed;
}

void BeginShadowDraw(State& state, const DepthTarget& target) {
  const Api& gl = state.gl;
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  gl.Viewport(0, 0, kShadowMapSize, kShadowMapSize);
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(1.5f, 2.0f);
  const ShadowProgram& p = state.shadowProgram;
  gl.UseProgram(p.id);
  gl.UniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE,
                      glm::value_ptr(state.shadow.lightViewProjection));
}

void EndShadowDraw(const Api& gl) {
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void DrawCaster(State& state, const ShadowCaster& caster) {
  const Api& gl = state.gl;
  gl.UniformMatrix4fv(state.shadowProgram.world, 1, GL_FALSE,
                      glm::value_ptr(caster.draw->draw->world));
  DrawElements(gl, *caster.draw->gpu);
}

// Brings the still map up to date; true when it was drawn into.
bool DrawStillCasters(State& state, const bool stale) {
  bool begun = false;
  if (stale) {
    ++state.shadow.stillVersion;
    BeginShadowDraw(state, state.shadow.still);
    state.gl.Clear(GL_DEPTH_BUFFER_BIT);
    begun = true;
  }
  for (ShadowCaster& caster : state.shadow.casters) {
    if (Moving(state, caster)) {
      caster.inStill = false;
      continue;
    }
    if (caster.inStill && !stale) continue;
    // A caster that has settled is drawn over the still ones: its depth was
    // not in the map.
    if (!begun) {
      ++state.shadow.stillVersion;
      BeginShadowDraw(state, state.shadow.still);
    }
    begun = true;
    DrawCaster(state, caster);
    caster.inStill = true;
  }
  if (begun) EndShadowDraw(state.gl);
  return begun;
}

void DrawMovingCasters(State& state) {
  const Api& gl = state.gl;
  ShadowMap& shadow = state.shadow;
  gl.DepthMask(GL_TRUE);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, shadow.still.framebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow.combined.framebuffer);
  gl.BlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize, kShadowMapSize,
                     GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  BeginShadowDraw(state, shadow.combined);
  for (const ShadowCaster& caster : shadow.casters) {
    if (!Moving(state, caster)) continue;
    DrawCaster(state, caster);
    ++state.stats.movingShadowCasters;
  }
  EndShadowDraw(gl);
}

}  // namespace

void DrawShadowMap(State& state, const DrawList& list) {
  ShadowMap& shadow = state.shadow;
  state.stats.shadowMapDrawn = false;
  ShadowFit fresh;
  shadow.active = FitShadowToCasters(state, list.sun, fresh);
  if (!shadow.active) {
    shadow.casters.clear();
    shadow.fitted = false;
    return;
  }
  ForEachCaster(state, [&](const PreparedDraw&) { ++state.stats.shadowCasters; });
  bool stillStale = state.stats.meshUploads > 0;
  if (!FitStillServes(state, list.sun.direction, fresh)) {
    shadow.lightViewProjection = fresh.lightViewProjection;
    shadow.textureMatrix = fresh.textureMatrix;
    shadow.normalOffset = fresh.normalOffset;
    shadow.fittedSun = list.sun.direction;
    shadow.fitted = true;
    stillStale = true;
  }
  const bool changed = MatchCasters(state, state.recordScratch, stillStale);
  const bool stillDrawn = DrawStillCasters(state, stillStale);
  state.stats.stillShadowMapDrawn = stillDrawn;
  const bool anyMoving = std::any_of(shadow.casters.begin(), shadow.casters.end(),
                                     [&](const ShadowCaster& c) { return Moving(state, c); });
  if (!anyMoving) {
    state.stats.shadowMapDrawn = stillDrawn || shadow.sampled != shadow.still.texture;
    shadow.sampled = shadow.still.texture;
    return;
  }
  if (stillDrawn || changed || shadow.sampled != shadow.combined.texture) {
    DrawMovingCasters(state);
    shadow.sampled = shadow.combined.texture;
    state.stats.shadowMapDrawn = true;
  }
}

}  // namespace suntan::gl
