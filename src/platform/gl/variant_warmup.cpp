#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// A draw of three vertices that all sit at the attributes' default values:
// nothing to rasterise, but the driver builds the program's variant for the
// state it is drawn under.
void DrawNothing(StateTracker& gl, const GLuint vertexArray) {
  gl.VertexArray(vertexArray);
  gl.gl().DrawArrays(GL_TRIANGLES, 0, 3);
}

// Each mesh shading in `shadings`, over each texture in `textures`.
void DrawMeshPrograms(State& state, std::initializer_list<MeshShading> shadings,
                      std::initializer_list<GLuint> textures) {
  StateTracker& gl = state.glState;
  for (const MeshShading shading : shadings) {
    gl.Program(state.meshPrograms[static_cast<int>(shading)].id);
    for (const GLuint texture : textures) {
      gl.Texture(kMainTextureUnit, texture);
      DrawNothing(gl, state.groundProgram.vertexArray);
    }
  }
}

}  // namespace

void WarmShaderVariants(State& state) {
  StateTracker& gl = state.glState;
  // A software rasteriser builds a variant of a program for each framebuffer
  // format, depth and blend state and kind of texture (a size of powers of two
  // or not, the format) it meets. The frame seen first meets only some of
  // them: the first see-through draw, the first frame drawn into the still
  // picture, the first shadow shaded again over it, a first picture of a size
  // not a power of two would each build theirs in a frame of play.
  const uint8_t texels[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const GLuint odd = MakeTexture(gl.gl(), GL_RGBA8, 3, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  const GLuint white = state.whiteTexture;
  const auto all = {MeshShading::Unlit, MeshShading::Lit, MeshShading::Shadowed};
  const auto lit = {MeshShading::Lit, MeshShading::Shadowed};
  PassState pass = ScenePassState(state);
  pass.depthTest = true;
  pass.scissor = true;
  gl.Begin(pass);
  gl.ScissorBox({0, 0, 1, 1});
  gl.Texture(kShadowMapUnit, state.shadow.still.texture);

  // Into the still picture: the ground, lit.
  const bool picture =
      state.frameWidth > 0 &&
      EnsureGroundPicture(gl, state.ground, state.frameWidth, state.frameHeight, state.gles);
  if (picture) {
    gl.Framebuffer(state.ground.framebuffer);
    gl.DepthFunc(GL_LESS);
    DrawMeshPrograms(state, lit, {white, odd});
  }
  gl.Framebuffer(state.sceneFramebuffer);
  // The picture put back, and a moving shadow shaded again over it.
  if (picture) {
    gl.Program(state.groundProgram.id);
    gl.Texture(kGroundUnit, state.ground.color);
    gl.Texture(kGroundDepthUnit, state.ground.depth);
    gl.DepthFunc(GL_ALWAYS);
    DrawNothing(gl, state.groundProgram.vertexArray);
  }
  gl.DepthFunc(GL_LEQUAL);
  DrawMeshPrograms(state, lit, {white, odd});
  // Opaque draws, then see-through ones.
  gl.DepthFunc(GL_LESS);
  DrawMeshPrograms(state, all, {white, odd});
  gl.Blend(true);
  gl.DepthWrite(false);
  DrawMeshPrograms(state, all, {white, odd});
  // The interface: pictures of both kinds and the glyphs' atlas.
  gl.DepthTest(false);
  gl.Program(state.uiProgram.id);
  for (const GLuint texture : {white, odd, state.glyphTexture}) {
    gl.Texture(kMainTextureUnit, texture);
    DrawNothing(gl, state.groundProgram.vertexArray);
  }

  // A moving shot: the frame's corner copied out, and stretched back over
  // the frame with blending off.
  gl.Blend(false);
  if (state.movingShot.enabled) {
    gl.Texture(kMainTextureUnit, odd);
    gl.gl().CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1);
    DrawNothing(gl, state.groundProgram.vertexArray);
  }

  gl.VertexArray(0);
  gl.gl().DeleteTextures(1, &odd);
}

}  // namespace suntan::gl
