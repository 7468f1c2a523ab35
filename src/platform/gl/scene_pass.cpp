/*
 * Turns a DrawList into sorted draws, keeps the sun's shadow map for them and shades them with the
 * mesh programs. PrepareMeshDraws fills state.opaque and state.transparent, DrawShadowMap reads
 * both to fit and refresh the map, and DrawScene then needs the lists as well as the map's
 * matrices, so they run in that order. The prepared draws point into the DrawList, which must
 * outlive them. Shadow depth lives in two maps: a still one that is redrawn rarely, and a combined
 * one that starts as its copy and adds the casters that moved lately.
 */
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

constexpr float kShadowBias = 0.0015f;

// Transforms the eight corners and boxes them again, so the result encloses the turned box and may
// be larger than it: a box from -1 to 1 in x and z, turned 45 degrees about y, comes out as about
// -1.414 to 1.414. There is no divide by w, so the matrix must be affine, as world, view and
// orthographic matrices are.
Bounds TransformBounds(const Bounds& local, const Mat4& world) {
  Bounds out;
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the corner pick min or max per axis: corner 5 (binary 101) is max.x,
    // min.y, max.z.
    const Vec3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                 (corner & 4) ? local.max.z : local.min.z);
    const Vec3 w = Vec3(world * Vec4(p, 1.0f));
    // Corner 0 seeds the box, so whatever a default Bounds holds cannot leak into the result.
    out.min = corner == 0 ? w : glm::min(out.min, w);
    out.max = corner == 0 ? w : glm::max(out.max, w);
  }
  return out;
}

// With `first` set the other box replaces this one instead of being merged, since a Bounds not yet
// grown holds nothing worth merging.
void GrowBounds(Bounds& bounds, const Bounds& other, const bool first) {
  bounds.min = first ? other.min : glm::min(bounds.min, other.min);
  bounds.max = first ? other.max : glm::max(bounds.max, other.max);
}

// Unit vector along which the light travels, away from the sun. A direction of almost no length
// falls back to straight down rather than dividing by zero.
Vec3 SunTravel(const SunLight& sun) {
  const float length = glm::length(sun.direction);
  return length > 1e-6f ? sun.direction / length : Vec3(0.0f, -1.0f, 0.0f);
}

// The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
// gives (0.5, 1, 1). The result is not of unit length.
glm::mat3 NormalMatrix(const Mat4& world) {
  const glm::mat3 linear(world);
  const float determinant = glm::determinant(linear);
  // A flattened matrix has no usable inverse, so it is returned as it is. A uniform scale below
  // about 1e-4 lands here too, its determinant being the scale cubed.
  if (std::abs(determinant) < 1e-12f) return linear;
  return glm::transpose(glm::inverse(linear));
}

// A negative determinant means that the winding is turned: a scale of (-1, 1, 1) gives -1, while
// mirroring two axes gives +1 and leaves it alone.
bool Mirrored(const Mat4& world) {
  return glm::determinant(glm::mat3(world)) < 0.0f;
}

// Visits the opaque casters before the transparent ones, in their sorted order. MatchCasters
// numbers equal casters by this order.
template <typename Visit>
void ForEachCaster(const State& state, Visit&& visit) {
  for (const auto* draws : {&state.opaque, &state.transparent}) {
    for (const PreparedDraw& d : *draws) {
      if (d.draw->castShadows) visit(d);
    }
  }
}

// A candidate projection, kept apart from state.shadow until DrawShadowMap decides whether to
// adopt it. The first matrix leads to clip space (-1 to 1), the second to texture space (0 to 1);
// normalOffset is a world distance.
struct ShadowFit {
  Mat4 lightViewProjection{1.0f};
  Mat4 textureMatrix{1.0f};
  float normalOffset = 0.0f;
};

// Works in two passes: the casters' world box places the light's camera, then their boxes as seen
// from that camera give the tight orthographic range. Without casters it returns false and leaves
// `shadow` as it was.
bool FitShadowToCasters(const State& state, const SunLight& sun, ShadowFit& shadow) {
  Bounds casters;
  bool any = false;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    GrowBounds(casters, d.worldBounds, !any);
    any = true;
  });
  if (!any) return false;

  const Vec3 travel = SunTravel(sun);
  // Half the box's diagonal. The lower limit keeps the eye apart from its target when the casters
  // shrink to a point, as lookAt needs a direction.
  const float radius = std::max(glm::length(casters.size()) * 0.5f, 1e-3f);
  // Within about 8 degrees of vertical the y axis is nearly parallel to the light, and lookAt's
  // cross product would collapse, so z serves as up.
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
  // receivers outside the map would otherwise read.
  const Vec3 extent = light.size();
  // An extent of 10 gets 0.201 on either side. The constant part keeps the projection from having
  // zero width when the casters are flat along an axis.
  const Vec2 margin = Vec2(extent) * 0.02f + Vec2(1e-3f);
  const float depthMargin = extent.z * 0.01f + 1e-3f;
  // The NO variant maps depth to -1..1, which the texture matrix below and the limits in
  // FitStillServes both count on.
  const Mat4 projection =
      glm::orthoLH_NO(light.min.x - margin.x, light.max.x + margin.x, light.min.y - margin.y,
                      light.max.y + margin.y, light.min.z - depthMargin, light.max.z + depthMargin);
  shadow.lightViewProjection = projection * view;
  // Halves and then shifts by 0.5, on depth as well: -1 becomes 0 and 1 becomes 1.
  const Mat4 toTexture = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.5f)), Vec3(0.5f));
  shadow.textureMatrix = toTexture * shadow.lightViewProjection;
  // World size of a texel along the wider side. The normal offset is one and a half of these, so
  // it grows as the map gets coarser.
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
  // The sun is compared exactly and as given, not normalised, so a change of its length alone also
  // forces a new fit.
  if (!shadow.fitted || shadow.fittedSun != sun) return false;
  // The offset is a fixed multiple of the texel size, so this compares resolutions: a kept 0.033
  // against a fresh 0.029 is past the limit of 0.0319 and is refitted.
  if (shadow.normalOffset > fresh.normalOffset * 1.1f) return false;
  bool inside = true;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    const Bounds clip = TransformBounds(d.worldBounds, shadow.lightViewProjection);
    // A fresh fit passes its own test with room to spare: with a 2% margin the casters reach at
    // most 0.5 / 0.52, about 0.96, sideways, and 0.5 / 0.51, about 0.98, in depth. The gap up to
    // these limits is how far a caster may move before a refit.
    inside = inside && glm::all(glm::greaterThanEqual(clip.min, Vec3(-0.975f, -0.975f, -0.99f))) &&
             glm::all(glm::lessThanEqual(clip.max, Vec3(0.975f, 0.975f, 0.99f)));
  });
  return inside;
}

void DrawElements(const Api& gl, const MeshCache::GpuMesh& gpu) {
  gl.BindVertexArray(gpu.vertexArray);
  gl.DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

// Uniform values belong to a program object, so the frame's values are written to each mesh
// program. The shadow values come from state.shadow, which DrawShadowMap must have settled by now.
void SetFrameUniforms(State& state, const DrawList& list, const float aspect) {
  const Api& gl = state.gl;
  const Mat4 viewProjection = list.camera.ViewProjection(aspect);
  const Vec3 towards = -SunTravel(list.sun);
  const Color sun = list.sun.color * list.sun.intensity;
  for (const MeshProgram& p : state.meshPrograms) {
    gl.UseProgram(p.id);
    gl.UniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    gl.UniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(state.shadow.textureMatrix));
    gl.Uniform1f(p.shadowNormalOffset, state.shadow.normalOffset);
    gl.Uniform1f(p.shadowBias, kShadowBias);
    gl.Uniform3f(p.towardsSun, towards.x, towards.y, towards.z);
    gl.Uniform3f(p.sunColor, sun.r, sun.g, sun.b);
    gl.Uniform3f(p.ambient, list.ambient.r, list.ambient.g, list.ambient.b);
  }
  gl.ActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
  // Whichever of the two maps DrawShadowMap chose for this frame.
  gl.BindTexture(GL_TEXTURE_2D, state.shadow.sampled);
}

// Whether any caster can darken a part of this receiver: its box must reach
// into the map, which spans the casters' box as the sun sees it.
bool InShadowMap(const ShadowMap& shadow, const Bounds& world) {
  const Bounds inMap = TransformBounds(world, shadow.textureMatrix);
  // Depth is left out, so a receiver nearer to the sun than the casters still counts as inside.
  // Boxes that merely touch the border do not.
  return inMap.max.x > 0.0f && inMap.min.x < 1.0f && inMap.max.y > 0.0f && inMap.min.y < 1.0f;
}

// Unlit wins over the rest. A receiver outside the map, or a frame without casters, drops to the
// build without the shadow lookup.
MeshShading ShadingOf(const State& state, const PreparedDraw& d) {
  if (d.draw->material.unlit) return MeshShading::Unlit;
  const bool shadowed =
      state.shadow.active && d.draw->receiveShadows && InShadowMap(state.shadow, d.worldBounds);
  return shadowed ? MeshShading::Shadowed : MeshShading::Lit;
}

// `program` carries the last bound program from call to call to save rebinding, so nothing else
// may bind one in between. d.shading must already be set, which DrawScene does before its first
// draw.
void DrawMesh(State& state, const PreparedDraw& d, GLuint& program) {
  const Api& gl = state.gl;
  const MeshProgram& p = state.meshPrograms[static_cast<int>(d.shading)];
  if (p.id != program) {
    gl.UseProgram(p.id);
    program = p.id;
  }
  const MeshDraw& draw = *d.draw;
  const Material& material = draw.material;
  gl.UniformMatrix4fv(p.world, 1, GL_FALSE, glm::value_ptr(draw.world));
  gl.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(draw.world)));
  gl.Uniform4f(p.color, material.color.r, material.color.g, material.color.b, material.color.a);
  gl.Uniform1f(p.opaque, material.blend == BlendMode::Opaque ? 1.0f : 0.0f);
  gl.ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
  gl.BindTexture(GL_TEXTURE_2D, d.texture);
  // Front faces run clockwise on screen; a mirroring world matrix turns them.
  gl.FrontFace(Mirrored(draw.world) ? GL_CCW : GL_CW);
  DrawElements(gl, *d.gpu);
  ++state.stats.meshDraws;
  ++state.stats.shadings[static_cast<int>(d.shading)];
}

}  // namespace

// Rebuilds both lists, which makes pointers to the previous frame's PreparedDraws invalid. Meshes
// that Prepare returns no GPU copy for are left out. The sorts are stable, so draws at equal depth
// keep the DrawList's order from frame to frame.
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
    // Both view depths grow away from the camera. The centre orders the transparent draws, the
    // farthest corner the opaque ones.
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
  // DrawShadowMap reads this count later in the frame: after an upload it redraws the still map.
  state.stats.meshUploads += meshCounters.meshUploads;
  state.stats.morphUploads += meshCounters.morphUploads;
  state.stats.texturesCreated += textureCounters.created;
  state.stats.textureRowsUploaded += textureCounters.rowsUploaded;
  state.stats.textureRunsUploaded += textureCounters.runsUploaded;
  state.stats.textureRowsCopiedOnGpu += textureCounters.rowsCopiedOnGpu;
}

namespace {

// A caster that has not moved for this many frames joins the still map.
constexpr uint64_t kSettleFrames = 90;

// Copies the raw memory of the value, so T must be trivially copyable and free of padding, whose
// stray bytes would make equal values differ. A pointer adds its address, not what it points to.
template <class T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof(T));
}

// Everything a caster's depth depends on, as bytes to compare.
void CasterInputs(const PreparedDraw& d, std::vector<uint8_t>& bytes) {
  // Vertex contents are not among the bytes; a mesh uploaded again is caught through
  // stats.meshUploads in DrawShadowMap.
  bytes.clear();
  Append(bytes, d.gpu);
  Append(bytes, d.gpu->vertexArray);
  Append(bytes, d.gpu->indexCount);
  Append(bytes, d.gpu->meshId);
  Append(bytes, d.draw->world);
  for (const float weight : d.draw->blendShapeWeights) Append(bytes, weight);
  Append(bytes, d.draw->blendShapeWeights.size());
}

// A movedFrame of 0 stands for no movement since the caster was recorded, so a new caster counts
// as still at once. One that moved at frame 100 is moving through frame 189 and settled at 190.
bool Moving(const State& state, const ShadowCaster& caster) {
  return caster.movedFrame != 0 && state.frame - caster.movedFrame < kSettleFrames;
}

// Matches this frame's casters to the map's records. True when one moved,
// came or went; `stillStale` is set when the still map holds a caster that is
// no longer where it was drawn.
bool MatchCasters(State& state, std::vector<uint8_t>& scratch, bool& stillStale) {
  std::vector<ShadowCaster>& casters = state.shadow.casters;
  // Last frame's pointers lead into lists that have been rebuilt. Null also marks a record as not
  // yet matched in this frame.
  for (ShadowCaster& caster : casters) caster.draw = nullptr;
  bool changed = false;
  ForEachCaster(state, [&](const PreparedDraw& d) {
    const uint64_t key = d.draw->instanceKey;
    const uint64_t meshId = d.gpu->meshId;
    // Tells apart casters that share key and mesh by counting those already matched: three such
    // draws get 0, 1 and 2.
    int ordinal = 0;
    for (const ShadowCaster& c : casters)
      ordinal += c.draw != nullptr && c.instanceKey == key && c.meshId == meshId;
    CasterInputs(d, scratch);
    const auto found = std::find_if(casters.begin(), casters.end(), [&](const ShadowCaster& c) {
      return c.draw == nullptr && c.instanceKey == key && c.meshId == meshId &&
             c.ordinal == ordinal;
    });
    if (found == casters.end()) {
      // Recorded with movedFrame 0 and not in the still map, so DrawStillCasters adds it there
      // without a clear.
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
  // Records still without a draw belong to casters that are gone. If one was in the still map, its
  // depth can be removed just by redrawing that map.
  std::erase_if(casters, [&](const ShadowCaster& c) {
    if (c.draw != nullptr) return false;
    stillStale = stillStale || c.inStill;
    changed = true;
    return true;
  });
  return changed;
}

// Sets up a depth-only pass. Culling is off, so casters draw whichever way they wind, and the
// polygon offset pushes their depth away from the light against self-shadowing.
void BeginShadowDraw(State& state, const DepthTarget& target) {
  const Api& gl = state.gl;
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  gl.Viewport(0, 0, kShadowMapSize, kShadowMapSize);
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Clearing depth obeys this mask, and DrawStillCasters clears right after this call.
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

// Undoes the offset and the colour mask. The framebuffer, viewport and program stay as the shadow
// pass left them, and DrawScene does not set the first two.
void EndShadowDraw(const Api& gl) {
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Needs BeginShadowDraw's program bound and a non-null draw, which holds once MatchCasters has
// erased the unmatched records.
void DrawCaster(State& state, const ShadowCaster& caster) {
  const Api& gl = state.gl;
  gl.UniformMatrix4fv(state.shadowProgram.world, 1, GL_FALSE,
                      glm::value_ptr(caster.draw->draw->world));
  DrawElements(gl, *caster.draw->gpu);
}

// Brings the still map up to date; true when it was drawn into.
bool DrawStillCasters(State& state, const bool stale) {
  bool begun = false;
  // The clear happens even if no still caster is left to draw, so the depth of one that moved away
  // does not linger.
  if (stale) {
    BeginShadowDraw(state, state.shadow.still);
    state.gl.Clear(GL_DEPTH_BUFFER_BIT);
    begun = true;
  }
  for (ShadowCaster& caster : state.shadow.casters) {
    if (Moving(state, caster)) {
      // If it was in the map until now, MatchCasters has already set `stale`. Dropping the flag
      // lets it be drawn in again once it settles.
      caster.inStill = false;
      continue;
    }
    if (caster.inStill && !stale) continue;
    // A caster that has settled is drawn over the still ones: its depth was
    // not in the map.
    if (!begun) BeginShadowDraw(state, state.shadow.still);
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
  // The copy replaces the whole combined map, so no clear is needed. Depth can be blitted with
  // GL_NEAREST alone.
  gl.BlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize, kShadowMapSize,
                     GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  BeginShadowDraw(state, shadow.combined);
  for (const ShadowCaster& caster : shadow.casters) {
    // Settled casters came with the copy; the moving ones are depth tested against them, so the
    // surface nearest the sun stays.
    if (!Moving(state, caster)) continue;
    DrawCaster(state, caster);
    ++state.stats.movingShadowCasters;
  }
  EndShadowDraw(gl);
}

}  // namespace

// Settles the projection, then matches the casters, then refreshes the still map, and builds the
// combined map if something is moving. Matching comes before drawing because it sets the records'
// draws and may mark the still map stale.
void DrawShadowMap(State& state, const DrawList& list) {
  ShadowMap& shadow = state.shadow;
  state.stats.shadowMapDrawn = false;
  ShadowFit fresh;
  shadow.active = FitShadowToCasters(state, list.sun, fresh);
  if (!shadow.active) {
    // With the records and the fit dropped, the next frame that has casters starts afresh.
    shadow.casters.clear();
    shadow.fitted = false;
    return;
  }
  ForEachCaster(state, [&](const PreparedDraw&) { ++state.stats.shadowCasters; });
  bool stillStale = state.stats.meshUploads > 0;
  if (!FitStillServes(state, list.sun.direction, fresh)) {
    // Depth drawn under the old projection means nothing under the new one, so a new fit makes the
    // still map stale.
    shadow.lightViewProjection = fresh.lightViewProjection;
    shadow.textureMatrix = fresh.textureMatrix;
    shadow.normalOffset = fresh.normalOffset;
    shadow.fittedSun = list.sun.direction;
    shadow.fitted = true;
    stillStale = true;
  }
  std::vector<uint8_t> scratch;
  const bool changed = MatchCasters(state, scratch, stillStale);
  const bool stillDrawn = DrawStillCasters(state, stillStale);
  state.stats.stillShadowMapDrawn = stillDrawn;
  const bool anyMoving = std::any_of(shadow.casters.begin(), shadow.casters.end(),
                                     [&](const ShadowCaster& c) { return Moving(state, c); });
  // With nothing moving the still map is sampled directly, which saves the copy.
  if (!anyMoving) {
    state.stats.shadowMapDrawn = stillDrawn || shadow.sampled != shadow.still.texture;
    shadow.sampled = shadow.still.texture;
    return;
  }
  // A caster waiting out its settling frames at rest changes nothing, so the combined map of an
  // earlier frame is kept.
  if (stillDrawn || changed || shadow.sampled != shadow.combined.texture) {
    DrawMovingCasters(state);
    shadow.sampled = shadow.combined.texture;
    state.stats.shadowMapDrawn = true;
  }
}

void DrawScene(State& state, const DrawList& list, const float aspect) {
  const Api& gl = state.gl;
  if (state.opaque.empty() && state.transparent.empty()) return;
  SetFrameUniforms(state, list, aspect);
  // The shading picks the program in DrawMesh and depends on this frame's shadow matrix, so it is
  // decided here rather than in PrepareMeshDraws.
  for (auto* draws : {&state.opaque, &state.transparent}) {
    for (PreparedDraw& d : *draws) d.shading = ShadingOf(state, d);
  }
  GLuint program = 0;
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);

  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  for (const PreparedDraw& d : state.opaque) DrawMesh(state, d, program);

  gl.Enable(GL_BLEND);
  // Alpha has factors of its own so that coverage adds up: 0.5 over 0.5 gives 0.75, where the
  // colour factors would give 0.5.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through surfaces are tested against the opaque depth but write none, so they do not cut
  // one another out.
  gl.DepthMask(GL_FALSE);
  for (const PreparedDraw& d : state.transparent) DrawMesh(state, d, program);
  gl.DepthMask(GL_TRUE);
  // The last mesh may have been a mirrored one and left the winding turned.
  gl.FrontFace(GL_CW);
  gl.BindVertexArray(0);
}

}  // namespace suntan::gl
