/*
 * Draws the 3D scene into the scene framebuffer: opaque meshes first, then transparent ones
 * blended over them. DrawScene sets the uniforms shared by the frame, chooses a shading for each
 * draw, and either restores the ground from its picture or clears and draws it as meshes. The
 * prepared draws, the shadow state and the frame size in State must be ready before it runs.
 */
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

constexpr float kShadowBias = 0.0015f;

// The inverse transpose keeps normals perpendicular to stretched surfaces: a scale of (2, 1, 1)
// multiplies a normal's x by 0.5. A nearly flat matrix has no usable inverse, so its linear part
// is returned as it is. The result is not normalized.
glm::mat3 NormalMatrix(const Mat4& world) {
  const glm::mat3 linear(world);
  const float determinant = glm::determinant(linear);
  if (std::abs(determinant) < 1e-12f) return linear;
  return glm::transpose(glm::inverse(linear));
}

// A negative determinant means an odd number of flipped axes: scale (-1, 1, 1) gives -1, while
// (-1, -1, 1) gives 1 and is just a half turn.
bool Mirrored(const Mat4& world) {
  return glm::determinant(glm::mat3(world)) < 0.0f;
}

void SetFrameUniforms(State& state, const DrawList& list, const float aspect) {
  const Api& gl = state.gl;
  const Mat4 viewProjection = list.camera.ViewProjection(aspect);
  const Vec3 towards = -SunTravel(list.sun);
  const Color sun = list.sun.color * list.sun.intensity;
  // Uniform values belong to a program, so each one must be bound and given its own copy. The
  // shadow map is bound once, after the loop, because texture units are shared by all programs.
  for (const MeshProgram& p : state.meshPrograms) {
    state.glState.Program(p.id);
    gl.UniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    gl.UniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(state.shadow.textureMatrix));
    gl.Uniform1f(p.shadowNormalOffset, state.shadow.normalOffset);
    gl.Uniform1f(p.shadowBias, kShadowBias);
    gl.Uniform3f(p.towardsSun, towards.x, towards.y, towards.z);
    gl.Uniform3f(p.sunColor, sun.r, sun.g, sun.b);
    gl.Uniform3f(p.ambient, list.ambient.r, list.ambient.g, list.ambient.b);
  }
  state.glState.Texture(kShadowMapUnit, state.shadow.sampled);
}

// Whether any caster can darken a part of this receiver: its box must reach
// into the map, which spans the casters' box as the sun sees it.
bool InShadowMap(const ShadowMap& shadow, const Bounds& world) {
  // The map covers 0 to 1 in x and y, and a box that only touches an edge is outside. Depth is not
  // compared, so a receiver nearer the sun than the casters still passes.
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

// The size comes from State, so the viewport follows BeginMovingShot when it shrinks the frame.
// Depth testing and culling stay off unless the caller sets them.
PassState ScenePassState(const State& state) {
  PassState pass;
  pass.framebuffer = state.sceneFramebuffer;
  pass.viewport = {0, 0, state.frameWidth, state.frameHeight};
  return pass;
}

void DrawElements(State& state, const MeshCache::GpuMesh& gpu) {
  state.glState.VertexArray(gpu.vertexArray);
  // The null pointer is an offset of 0 into the index buffer that the vertex array remembers.
  state.gl.DrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

// d.shading must be set beforehand, as it picks both the program and the counter. Passing false
// for counted keeps a repeated draw out of the statistics.
void DrawMesh(State& state, const PreparedDraw& d, const bool counted) {
  const Api& gl = state.gl;
  const MeshProgram& p = state.meshPrograms[static_cast<int>(d.shading)];
  state.glState.Program(p.id);
  const MeshDraw& draw = *d.draw;
  const Material& material = draw.material;
  gl.UniformMatrix4fv(p.world, 1, GL_FALSE, glm::value_ptr(draw.world));
  gl.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(draw.world)));
  gl.Uniform4f(p.color, material.color.r, material.color.g, material.color.b, material.color.a);
  gl.Uniform1f(p.opaque, material.blend == BlendMode::Opaque ? 1.0f : 0.0f);
  state.glState.Texture(kMainTextureUnit, d.texture);
  // Front faces run clockwise on screen; a mirroring world matrix turns them.
  state.glState.FrontFace(Mirrored(draw.world) ? GL_CCW : GL_CW);
  DrawElements(state, *d.gpu);
  if (!counted) return;
  ++state.stats.meshDraws;
  ++state.stats.shadings[static_cast<int>(d.shading)];
}

void DrawScene(State& state, const DrawList& list, const float aspect) {
  const Api& gl = state.gl;
  StateTracker& track = state.glState;
  PassState pass = ScenePassState(state);
  pass.depthTest = true;
  pass.cull = true;
  // glClear obeys the write masks and the scissor test, so this has to come before the clears
  // below.
  track.Begin(pass);
  // The frame's clear colour, and the picture's where none of it is drawn.
  track.ClearColor(list.camera.clearColor);
  if (state.opaque.empty() && state.transparent.empty()) {
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  SetFrameUniforms(state, list, aspect);
  for (auto* draws : {&state.opaque, &state.transparent}) {
    for (PreparedDraw& d : *draws) d.shading = ShadingOf(state, d);
  }

  const bool fromPicture = GroundFromPicture(state, list, aspect);
  // The picture put back covers every pixel, colour and depth.
  if (fromPicture) {
    RestoreGroundPicture(state);
  } else {
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const PreparedDraw& d : state.opaque) {
    // Ground draws are already in the restored picture, whose depth lets the remaining meshes be
    // hidden behind them.
    if (!(fromPicture && state.sceneDraws[d.index].ground)) DrawMesh(state, d);
  }
  if (fromPicture) {
    ReshadeBoxes(state.shadow, state.sceneDraws, list.sun, list.camera.ViewProjection(aspect),
                 state.frameWidth, state.frameHeight, state.frame, state.reshade);
    if (!state.reshade.empty()) {
      track.Scissor(true);
      // The ground comes out at the depth already stored, which GL_LESS would reject. Nearer
      // opaque meshes have a smaller depth and still cover it.
      track.DepthFunc(GL_LEQUAL);
      for (const ReshadeBox& box : state.reshade) {
        // Corners become a width and height: x from 100 to 140 and y from 20 to 50 give a 40 by 30
        // box, counted below as 1200 pixels.
        track.ScissorBox({box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
        DrawMesh(state, DrawAt(state, box.draw), false);
        state.stats.groundPixelsReshaded += (box.x1 - box.x0) * (box.y1 - box.y0);
      }
      track.DepthFunc(GL_LESS);
      track.Scissor(false);
    }
  }

  track.Blend(true);
  // Without depth writes, a transparent mesh cannot hide another drawn after it. The setting stays
  // off until a later pass calls Begin.
  track.DepthWrite(false);
  for (const PreparedDraw& d : state.transparent) DrawMesh(state, d);
  // Unbinding keeps a later index buffer binding from changing the last mesh's vertex array.
  track.VertexArray(0);
}

}  // namespace suntan::gl
