#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// A draw of three vertices that all sit at the attributes' default values:
// nothing to rasterise, but the driver builds the program's variant for the
// state it is drawn under.
void DrawNothing(const Api& gl, const GLuint vertexArray) {
  gl.BindVertexArray(vertexArray);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

// Each mesh shading in `shadings`, over each texture in `textures`.
void DrawMeshPrograms(State& state, std::initializer_list<MeshShading> shadings,
                      std::initializer_list<GLuint> textures) {
  const Api& gl = state.gl;
  for (const MeshShading shading : shadings) {
    gl.UseProgram(state.meshPrograms[static_cast<int>(shading)].id);
    for (const GLuint texture : textures) {
      gl.ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
      gl.BindTexture(GL_TEXTURE_2D, texture);
      DrawNothing(gl, state.groundProgram.vertexArray);
    }
  }
}

}  // namespace

void WarmShaderVariants(State& state) {
  const Api& gl = state.gl;
  // A software rasteriser builds a variant of a program for each framebuffer
  // format, depth and blend state and kind of texture (a size of powers of two
  // or not, the format) it meets. The frame seen first meets only some of
  // them: the first see-through draw, the first frame drawn into the still
  // picture, the first shadow shaded again over it, a first picture of a size
  // not a power of two would each build theirs in a frame of play.
  const uint8_t texels[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const GLuint odd = MakeTexture(gl, GL_RGBA8, 3, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  const GLuint white = state.whiteTexture;
  const auto all = {MeshShading::Unlit, MeshShading::Lit, MeshShading::Shadowed};
  const auto lit = {MeshShading::Lit, MeshShading::Shadowed};
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(0, 0, 1, 1);
  gl.ActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
  gl.BindTexture(GL_TEXTURE_2D, state.shadow.still.texture);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);

  // Into the still picture: the ground, lit.
  const bool picture =
      state.frameWidth > 0 &&
      EnsureGroundPicture(gl, state.ground, state.frameWidth, state.frameHeight, state.gles);
  if (picture) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, state.ground.framebuffer);
    gl.DepthFunc(GL_LESS);
    DrawMeshPrograms(state, lit, {white, odd});
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, state.sceneFramebuffer);
  // The picture put back, and a moving shadow shaded again over it.
  if (picture) {
    gl.UseProgram(state.groundProgram.id);
    gl.ActiveTexture(GL_TEXTURE0 + kGroundUnit);
    gl.BindTexture(GL_TEXTURE_2D, state.ground.color);
    gl.ActiveTexture(GL_TEXTURE0 + kGroundDepthUnit);
    gl.BindTexture(GL_TEXTURE_2D, state.ground.depth);
    gl.DepthFunc(GL_ALWAYS);
    DrawNothing(gl, state.groundProgram.vertexArray);
  }
  gl.DepthFunc(GL_LEQUAL);
  DrawMeshPrograms(state, lit, {white, odd});
  // Opaque draws, then see-through ones.
  gl.DepthFunc(GL_LESS);
  DrawMeshPrograms(state, all, {white, odd});
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  DrawMeshPrograms(state, all, {white, odd});
  // The interface: pictures of both kinds and the glyphs' atlas.
  gl.Disable(GL_DEPTH_TEST);
  gl.UseProgram(state.uiProgram.id);
  for (const GLuint texture : {white, odd, state.glyphTexture}) {
    gl.ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    DrawNothing(gl, state.groundProgram.vertexArray);
  }

  // A moving shot: the frame's corner copied out, and stretched back over
  // the frame with blending off.
  gl.Disable(GL_BLEND);
  if (state.movingShot.enabled) {
    gl.ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
    gl.BindTexture(GL_TEXTURE_2D, odd);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1);
    DrawNothing(gl, state.groundProgram.vertexArray);
  }

  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindVertexArray(0);
  gl.ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
  gl.DeleteTextures(1, &odd);
}

}  // namespace suntan::gl
