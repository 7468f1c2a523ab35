/*
 * Keeps the sun's shadow map current while drawing as little as the frame allows, with most GL
 * state set through state.glState. DrawShadowMap fits a projection to state.sceneDraws, gathers
 * each caster's input bytes as sightings and matches them to the map's records; the still map and,
 * if something moves, the combined map follow from that. The draw lists and sceneDraws must be
 * filled beforehand. state.sightings and state.recordScratch are working space that
 * GroundFromPicture uses as well, so their contents do not last beyond this pass.
 */
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// Everything a caster's depth depends on, as bytes to compare.
void CasterInputs(const PreparedDraw& d, std::vector<uint8_t>& bytes) {
  // The buffer is reused from caster to caster. Vertex contents are not compared; the meshUploads
  // test in DrawShadowMap covers them.
  bytes.clear();
  AppendBytes(bytes, d.gpu);
  AppendBytes(bytes, d.gpu->vertexArray);
  AppendBytes(bytes, d.gpu->indexCount);
  AppendBytes(bytes, d.gpu->meshId);
  AppendBytes(bytes, d.draw->world);
  for (const float weight : d.draw->blendShapeWeights) AppendBytes(bytes, weight);
  AppendBytes(bytes, d.draw->blendShapeWeights.size());
}

void BeginShadowDraw(State& state, const DepthTarget& target) {
  // Fields not set here keep PassState's defaults, so whatever the depth pass depends on beyond
  // those has to be named here.
  PassState pass;
  pass.framebuffer = target.framebuffer;
  pass.viewport = {0, 0, kShadowMapSize, kShadowMapSize};
  pass.colorWrite = false;
  pass.depthTest = true;
  pass.polygonOffset = true;
  pass.offsetFactor = 1.5f;
  pass.offsetUnits = 2.0f;
  state.glState.Begin(pass);
  const ShadowProgram& p = state.shadowProgram;
  state.glState.Program(p.id);
  state.gl.UniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE,
                            glm::value_ptr(state.shadow.lightViewProjection));
}

void DrawCaster(State& state, const ShadowCaster& caster) {
  const PreparedDraw& d = DrawAt(state, caster.draw);
  state.gl.UniformMatrix4fv(state.shadowProgram.world, 1, GL_FALSE, glm::value_ptr(d.draw->world));
  DrawElements(state, *d.gpu);
}

// Brings the still map up to date; true when it was drawn into.
bool DrawStillCasters(State& state, const bool stale) {
  StillMapPlan& plan = state.stillPlan;
  PlanStillMap(state.shadow, state.frame, stale, plan);
  if (!plan.drawn()) return false;
  // Goes up whenever the still map is about to be drawn into, so a changed number means changed
  // contents.
  ++state.shadow.stillVersion;
  BeginShadowDraw(state, state.shadow.still);
  // Without a clear the planned casters are added over the depth already there. The plan holds
  // indices into shadow.casters, which must not change until the loop is done.
  if (plan.clear) state.gl.Clear(GL_DEPTH_BUFFER_BIT);
  for (const int caster : plan.casters) DrawCaster(state, state.shadow.casters[caster]);
  return true;
}

void DrawMovingCasters(State& state) {
  ShadowMap& shadow = state.shadow;
  // The copy is cut by the scissor and, on some drivers, held back by the
  // depth mask.
  state.glState.Scissor(false);
  state.glState.DepthWrite(true);
  state.glState.ReadFramebuffer(shadow.still.framebuffer);
  state.glState.DrawFramebuffer(shadow.combined.framebuffer);
  state.gl.BlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize,
                           kShadowMapSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  BeginShadowDraw(state, shadow.combined);
  for (const ShadowCaster& caster : shadow.casters) {
    // Casters at rest arrived with the copy above.
    if (!Moving(caster, state.frame)) continue;
    DrawCaster(state, caster);
    ++state.stats.movingShadowCasters;
  }
}

}  // namespace

void DrawShadowMap(State& state, const DrawList& list) {
  ShadowMap& shadow = state.shadow;
  state.stats.shadowMapDrawn = false;
  ShadowFit fresh;
  shadow.active = FitShadowToCasters(state.sceneDraws, list.sun, fresh);
  if (!shadow.active) {
    shadow.casters.clear();
    shadow.fitted = false;
    return;
  }
  Sightings& seen = state.sightings;
  seen.Clear();
  for (const auto* draws : {&state.opaque, &state.transparent}) {
    for (const PreparedDraw& d : *draws) {
      if (!d.draw->castShadows) continue;
      CasterInputs(d, state.recordScratch);
      // d.index ties the sighting to its entry in state.sceneDraws, which MatchCasters is given
      // along with it.
      seen.Add(d.index, state.recordScratch);
    }
  }
  state.stats.shadowCasters += static_cast<int>(seen.seen().size());
  bool stillStale = state.stats.meshUploads > 0;
  if (!FitStillServes(shadow, state.sceneDraws, list.sun.direction, fresh)) {
    shadow.lightViewProjection = fresh.lightViewProjection;
    shadow.textureMatrix = fresh.textureMatrix;
    shadow.normalOffset = fresh.normalOffset;
    shadow.fittedSun = list.sun.direction;
    shadow.fitted = true;
    stillStale = true;
  }
  // May set stillStale as well, so it has to run before the still map is drawn.
  const bool changed = MatchCasters(shadow, state.sceneDraws, seen, state.frame, stillStale);
  const bool stillDrawn = DrawStillCasters(state, stillStale);
  state.stats.stillShadowMapDrawn = stillDrawn;
  if (!AnyMoving(shadow, state.frame)) {
    state.stats.shadowMapDrawn = stillDrawn || shadow.sampled != shadow.still.texture;
    shadow.sampled = shadow.still.texture;
    return;
  }
  // A caster that has stopped but not yet settled leaves all three conditions false, and the
  // combined map is used again as it is.
  if (stillDrawn || changed || shadow.sampled != shadow.combined.texture) {
    DrawMovingCasters(state);
    shadow.sampled = shadow.combined.texture;
    state.stats.shadowMapDrawn = true;
  }
}

}  // namespace suntan::gl
