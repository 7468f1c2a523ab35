#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

constexpr float kShadowBias = 0.0015f;

glm::mat3 NormalMatrix(const Mat4& world) {
  const glm::mat3 linear(world);
  const float determinant = glm::determinant(linear);
  if (std::abs(determinant) < 1e-12f) return linear;
  return glm::transpose(glm::inverse(linear));
}

bool Mirrored(const Mat4& world) {
  return glm::determinant(glm::mat3(world)) < 0.0f;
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
  gl.BindTexture(GL_TEXTURE_2D, state.shadow.sampled);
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

}  // namespace

Vec3 SunTravel(const SunLight& sun) {
  const float length = glm::length(sun.direction);
  return length > 1e-6f ? sun.direction / length : Vec3(0.0f, -1.0f, 0.0f);
}

void DrawElements(const Api& gl, const MeshCache::GpuMesh& gpu) {
  gl.BindVertexArray(gpu.vertexArray);
  gl.DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

void DrawMesh(State& state, const PreparedDraw& d, GLuint& program, const bool counted) {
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
  if (!counted) return;
  ++state.stats.meshDraws;
  ++state.stats.shadings[static_cast<int>(d.shading)];
}

void DrawScene(State& state, const DrawList& list, const float aspect) {
  const Api& gl = state.gl;
  // The frame's clear colour, and the picture's where none of it is drawn.
  const Color& clear = list.camera.clearColor;
  gl.ClearColor(clear.r, clear.g, clear.b, clear.a);
  if (state.opaque.empty() && state.transparent.empty()) {
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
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
  const bool fromPicture = GroundFromPicture(state, list, aspect, program);
  // The picture put back covers every pixel, colour and depth.
  if (fromPicture) {
    RestoreGroundPicture(state, program);
  } else {
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const PreparedDraw& d : state.opaque) {
    if (!(fromPicture && d.ground)) DrawMesh(state, d, program);
  }
  if (fromPicture) {
    ReshadeBoxes(state, list, aspect);
    if (!state.reshade.empty()) {
      gl.Enable(GL_SCISSOR_TEST);
      gl.DepthFunc(GL_LEQUAL);
      for (const ReshadeBox& box : state.reshade) {
        gl.Scissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        DrawMesh(state, *box.draw, program, false);
        state.stats.groundPixelsReshaded += (box.x1 - box.x0) * (box.y1 - box.y0);
      }
      gl.DepthFunc(GL_LESS);
      gl.Disable(GL_SCISSOR_TEST);
    }
  }

  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  for (const PreparedDraw& d : state.transparent) DrawMesh(state, d, program);
  gl.DepthMask(GL_TRUE);
  gl.FrontFace(GL_CW);
  gl.BindVertexArray(0);
}

}  // namespace suntan::gl
