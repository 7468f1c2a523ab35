#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

constexpr float kShadowBias = 0.0015f;

Bounds TransformBounds(const Bounds& local, const Mat4& world) {
  Bounds out;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                 (corner & 4) ? local.max.z : local.min.z);
    const Vec3 w = Vec3(world * Vec4(p, 1.0f));
    out.min = corner == 0 ? w : glm::min(out.min, w);
    out.max = corner == 0 ? w : glm::max(out.max, w);
  }
  return out;
}

void GrowBounds(Bounds& bounds, const Bounds& other, const bool first) {
  bounds.min = first ? other.min : glm::min(bounds.min, other.min);
  bounds.max = first ? other.max : glm::max(bounds.max, other.max);
}

Vec3 SunTravel(const SunLight& sun) {
  const float length = glm::length(sun.direction);
  return length > 1e-6f ? sun.direction / length : Vec3(0.0f, -1.0f, 0.0f);
}

glm::mat3 NormalMatrix(const Mat4& world) {
  const glm::mat3 linear(world);
  const float determinant = glm::determinant(linear);
  if (std::abs(determinant) < 1e-12f) return linear;
  return glm::transpose(glm::inverse(linear));
}

bool Mirrored(const Mat4& world) {
  return glm::determinant(glm::mat3(world)) < 0.0f;
}

template <typename Visit>
void ForEachCaster(const State& state, Visit&& visit) {
  for (const auto* draws : {&state.opaque, &state.transparent}) {
    for (const PreparedDraw& d : *draws) {
      if (d.draw->castShadows) visit(d);
    }
  }
}

bool FitShadowToCasters(const State& state, const SunLight& sun, ShadowMap& shadow) {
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
  // receivers outside the map would otherwise read.
  const Vec3 extent = light.size();
  const Vec2 margin = Vec2(extent) * 0.02f + Vec2(1e-3f);
  const float depthMargin = extent.z * 0.01f + 1e-3f;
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

void DrawElements(const Api& gl, const MeshCache::GpuMesh& gpu) {
  gl.BindVertexArray(gpu.vertexArray);
  gl.DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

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
  gl.BindTexture(GL_TEXTURE_2D, state.shadow.depthTexture);
}

// Whether any caster can darken a part of this receiver: its box must reach
// into the map, which spans the casters' box as the sun sees it.
bool InShadowMap(const ShadowMap& shadow, const Bounds& world) {
  const Bounds inMap = TransformBounds(world, shadow.textureMatrix);
  return inMap.max.x > 0.0f && inMap.min.x < 1.0f && inMap.max.y > 0.0f && inMap.min.y < 1.0f;
}

MeshShading ShadingOf(const State& state, const PreparedDraw& d) {
  if (d.draw->material.unlit) return MeshShading::Unlit;
  const bool shadowed =
      state.shadow.active && d.draw->receiveShadows && InShadowMap(state.shadow, d.worldBounds);
  return shadowed ? MeshShading::Shadowed : MeshShading::Lit;
}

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

template <class T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof(T));
}

// Everything the shadow map depends on, as bytes to compare.
std::vector<uint8_t> ShadowInputs(const State& state, const DrawList& list) {
  std::vector<uint8_t> bytes;
  Append(bytes, list.sun.direction);
  ForEachCaster(state, [&](const PreparedDraw& d) {
    Append(bytes, d.gpu);
    Append(bytes, d.gpu->vertexArray);
    Append(bytes, d.gpu->indexCount);
    Append(bytes, d.gpu->meshId);
    Append(bytes, d.draw->world);
    for (const float weight : d.draw->blendShapeWeights) Append(bytes, weight);
    Append(bytes, d.draw->blendShapeWeights.size());
  });
  return bytes;
}

void DrawShadowMap(State& state, const DrawList& list) {
  const Api& gl = state.gl;
  state.shadow.active = FitShadowToCasters(state, list.sun, state.shadow);
  state.stats.shadowMapDrawn = false;
  if (!state.shadow.active) {
    state.shadow.drawnFrom.clear();
    return;
  }
  // On a software renderer the map's triangles cost as much as the whole
  // scene's; most frames move no caster.
  std::vector<uint8_t> inputs = ShadowInputs(state, list);
  const bool meshesSent = state.stats.meshUploads > 0 || state.stats.morphUploads > 0;
  if (inputs == state.shadow.drawnFrom && !meshesSent) {
    ForEachCaster(state, [&](const PreparedDraw&) { ++state.stats.shadowCasters; });
    return;
  }
  state.shadow.drawnFrom = std::move(inputs);
  state.stats.shadowMapDrawn = true;

  gl.BindFramebuffer(GL_FRAMEBUFFER, state.shadow.framebuffer);
  gl.Viewport(0, 0, kShadowMapSize, kShadowMapSize);
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(1.5f, 2.0f);

  const ShadowProgram& p = state.shadowProgram;
  gl.UseProgram(p.id);
  gl.UniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE,
                      glm::value_ptr(state.shadow.lightViewProjection));
  ForEachCaster(state, [&](const PreparedDraw& d) {
    gl.UniformMatrix4fv(p.world, 1, GL_FALSE, glm::value_ptr(d.draw->world));
    DrawElements(gl, *d.gpu);
    ++state.stats.shadowCasters;
  });
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void DrawScene(State& state, const DrawList& list, const float aspect) {
  const Api& gl = state.gl;
  if (state.opaque.empty() && state.transparent.empty()) return;
  SetFrameUniforms(state, list, aspect);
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
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  for (const PreparedDraw& d : state.transparent) DrawMesh(state, d, program);
  gl.DepthMask(GL_TRUE);
  gl.FrontFace(GL_CW);
  gl.BindVertexArray(0);
}

}  // namespace suntan::gl
