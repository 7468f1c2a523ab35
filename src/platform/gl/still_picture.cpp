#include "platform/core/log.h"
#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// What may be drawn from the picture of the still scene: the opaque draws
// that the sun lights, the sand and the sea as much as the lounger or the
// body between strokes. (Unlit ones cost no more to shade than to fetch.)
// "Ground" in what follows is that still part of the scene.
bool IsGround(const PreparedDraw& d) {
  return d.shading != MeshShading::Unlit && d.draw->material.blend == BlendMode::Opaque;
}

// Everything a ground draw's shading depends on, as bytes to compare.
void GroundDrawInputs(const PreparedDraw& d, std::vector<uint8_t>& bytes) {
  bytes.clear();
  AppendBytes(bytes, d.shading);
  AppendBytes(bytes, d.gpu);
  AppendBytes(bytes, d.gpu->indexCount);
  AppendBytes(bytes, d.draw->world);
  AppendBytes(bytes, d.draw->material.color);
  AppendBytes(bytes, d.texture);
  const std::shared_ptr<Texture>& texture = d.draw->material.mainTexture;
  AppendBytes(bytes, texture ? texture->id() : 0);
  AppendBytes(bytes, texture ? texture->uploadGeneration() : 0);
  for (const float weight : d.draw->blendShapeWeights) AppendBytes(bytes, weight);
  AppendBytes(bytes, d.draw->blendShapeWeights.size());
}

void ReleasePictureTargets(StateTracker& gl, GroundPicture& picture) {
  if (picture.color != 0) gl.gl().DeleteTextures(1, &picture.color);
  if (picture.depth != 0) gl.gl().DeleteTextures(1, &picture.depth);
  gl.DeleteFramebuffer(picture.framebuffer);
  picture.color = 0;
  picture.depth = 0;
  picture.width = 0;
  picture.height = 0;
}

// Shades the ground alone, with the still casters' shadow, into its picture:
// the whole of it, or only within the parts that changed.
bool DrawGroundPicture(State& state, const PictureStep step) {
  StateTracker& gl = state.glState;
  GroundPicture& picture = state.ground;
  const bool complete =
      EnsureGroundPicture(gl, picture, state.frameWidth, state.frameHeight, state.gles);
  if (complete) {
    gl.Framebuffer(picture.framebuffer);
    gl.Texture(kShadowMapUnit, state.shadow.still.texture);
    const auto drawAll = [&](const ReshadeBox* box) {
      for (const PreparedDraw& d : state.opaque) {
        const SceneDraw& seen = state.sceneDraws[d.index];
        if (!seen.ground) continue;
        if (box != nullptr && !Meet(seen.screenBox, *box)) continue;
        DrawMesh(state, d, false);
      }
    };
    if (step == PictureStep::Whole) {
      gl.gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      drawAll(nullptr);
      state.stats.groundPictureDrawn = true;
    } else {
      gl.Scissor(true);
      for (const ReshadeBox& box : picture.changes) {
        gl.ScissorBox({box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
        gl.gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawAll(&box);
        state.stats.groundPicturePixelsRedrawn += (box.x1 - box.x0) * (box.y1 - box.y0);
      }
      gl.Scissor(false);
    }
    gl.Texture(kShadowMapUnit, state.shadow.sampled);
  }
  gl.Framebuffer(state.sceneFramebuffer);
  return complete;
}

}  // namespace

bool GroundFromPicture(State& state, const DrawList& list, const float aspect) {
  GroundPicture& picture = state.ground;
  Sightings& seen = state.sightings;
  seen.Clear();
  for (const PreparedDraw& d : state.opaque) {
    if (!IsGround(d)) continue;
    GroundDrawInputs(d, state.recordScratch);
    seen.Add(d.index, state.recordScratch);
  }
  MatchGround(picture, state.shadow, state.sceneDraws, seen, state.frame);
  GroundViewInputs(list, aspect, state.frameWidth, state.frameHeight, state.shadow,
                   state.viewInputs);
  const PictureStep step =
      PlanGroundPicture(picture, state.sceneDraws, list.camera.ViewProjection(aspect),
                        state.frameWidth, state.frameHeight, state.viewInputs);
  const bool drawn =
      step == PictureStep::Whole || (step == PictureStep::Parts && !picture.changes.empty());
  const bool complete = !drawn || DrawGroundPicture(state, step);
  return GroundPictureDrawn(picture, state.sceneDraws, step, complete);
}

void RestoreGroundPicture(State& state) {
  StateTracker& gl = state.glState;
  const GroundProgram& p = state.groundProgram;
  gl.Program(p.id);
  gl.Texture(kGroundUnit, state.ground.color);
  gl.Texture(kGroundDepthUnit, state.ground.depth);
  gl.DepthFunc(GL_ALWAYS);
  gl.Cull(false);
  gl.VertexArray(p.vertexArray);
  gl.gl().DrawArrays(GL_TRIANGLES, 0, 3);
  gl.Cull(true);
  gl.DepthFunc(GL_LESS);
  for (const SceneDraw& d : state.sceneDraws) {
    if (!d.ground) continue;
    ++state.stats.meshDraws;
    ++state.stats.groundDrawsFromPicture;
  }
}

// `gles`: OpenGL ES 3.0 (WebGL 2) makes both formats renderable, so the
// framebuffer is complete and is not asked: in a browser the question waits
// for everything drawn before it (on the first frames, a good tenth of a
// second on a phone), where the page should be answering its first touch.
// One that is not complete is not kept, as the offscreen target is not: the
// next call at the same size asks again instead of taking it for good.
bool EnsureGroundPicture(StateTracker& gl, GroundPicture& picture, const int width,
                         const int height, const bool gles) {
  if (picture.framebuffer != 0 && picture.width == width && picture.height == height) return true;
  ReleasePictureTargets(gl, picture);
  const Api& api = gl.gl();
  picture.width = width;
  picture.height = height;
  picture.color = MakeTexture(api, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  picture.depth = MakeTexture(api, GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_COMPONENT,
                              GL_UNSIGNED_INT, nullptr);
  // A depth texture read as numbers must not be filtered (OpenGL ES).
  api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  api.GenFramebuffers(1, &picture.framebuffer);
  gl.Framebuffer(picture.framebuffer);
  api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.color, 0);
  api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, picture.depth, 0);
  const bool complete =
      gles || api.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    if (!picture.incompleteReported) {
      Log::Error("GL: the still picture's framebuffer is not complete");
      picture.incompleteReported = true;
    }
    ReleasePictureTargets(gl, picture);
  }
  return complete;
}

void ReleaseGroundPicture(State& state) {
  ReleasePictureTargets(state.glState, state.ground);
  state.ground = {};
}

}  // namespace suntan::gl
