#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// A camera that jumps further than this in one frame (a new level's first
// frame, a scene load) has cut to a new shot rather than moved: the new shot
// is drawn sharp from its first frame. The game's own moves go a tenth of it
// a frame at most.
constexpr float kCutDistance = 1.0f;   // world units
constexpr float kCutTurnCos = 0.866f;  // 30 degrees
// Casters that moved this frame and cover this share of the screen (the
// sunbather sitting up at the finish, about a sixth) leave little of the
// still picture to serve: their shadows are shaded again over a quarter of
// the frame. The ball and the starfish turning cover a twenty-fifth.
constexpr float kMovingCasterShare = 0.1f;

bool SameCamera(const DrawCamera& a, const DrawCamera& b) {
  return a.position == b.position && a.rotation == b.rotation && a.orthographic == b.orthographic &&
         a.fieldOfView == b.fieldOfView && a.orthographicSize == b.orthographicSize &&
         a.nearClip == b.nearClip && a.farClip == b.farClip;
}

bool Cut(const DrawCamera& from, const DrawCamera& to) {
  if (from.orthographic != to.orthographic) return true;
  if (glm::length(to.position - from.position) > kCutDistance) return true;
  return glm::dot(from.forward(), to.forward()) < kCutTurnCos;
}

// The share of the frame that the casters moved this very frame cover on
// screen, by their boxes (overlaps counted twice: a rough measure will do).
float MovedCasterShare(const State& state, const Mat4& viewProjection, const int width,
                       const int height) {
  float pixels = 0.0f;
  for (const ShadowCaster& caster : state.shadow.casters) {
    if (caster.draw < 0 || caster.movedFrame != state.frame) continue;
    bool whole = false;
    ReshadeBox box;
    if (!ScreenBox(viewProjection, state.sceneDraws[caster.draw].worldBounds, width, height, whole,
                   box)) {
      if (whole) return 1.0f;
      continue;
    }
    pixels += static_cast<float>(box.x1 - box.x0) * static_cast<float>(box.y1 - box.y0);
  }
  return pixels / (static_cast<float>(width) * static_cast<float>(height));
}

}  // namespace

MovingShotSize MovingShotSizeFor(const int width, const int height) {
  return {std::max(1, (width + kMovingShotDivisor - 1) / kMovingShotDivisor),
          std::max(1, (height + kMovingShotDivisor - 1) / kMovingShotDivisor)};
}

bool BeginMovingShot(State& state, const DrawList& list, const int width, const int height) {
  MovingShot& shot = state.movingShot;
  const bool cut = shot.known && Cut(shot.lastCamera, list.camera);
  const bool cameraMoved =
      shot.enabled && shot.known && !cut && !SameCamera(shot.lastCamera, list.camera);
  bool moved = cameraMoved;
  if (shot.enabled && !cut && !moved && state.shadow.active) {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    moved = MovedCasterShare(state, list.camera.ViewProjection(aspect), width, height) >=
            kMovingCasterShare;
  }
  shot.lastCamera = list.camera;
  shot.known = true;
  shot.active = false;
  if (!moved || width < kMovingShotDivisor || height < kMovingShotDivisor) return false;
  const Api& gl = state.gl;
  const MovingShotSize size = MovingShotSizeFor(width, height);
  if (shot.texture == 0 || shot.width != size.width || shot.height != size.height) {
    if (shot.texture != 0) gl.DeleteTextures(1, &shot.texture);
    shot.texture =
        MakeTexture(gl, GL_RGBA8, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    shot.width = size.width;
    shot.height = size.height;
  }
  shot.active = true;
  // The scene goes into the frame's bottom-left corner, at the smaller
  // size: every pass takes its viewport from the frame's size.
  state.frameWidth = size.width;
  state.frameHeight = size.height;
  state.glState.Viewport({0, 0, size.width, size.height});
  return true;
}

void EndMovingShot(State& state, const int width, const int height) {
  MovingShot& shot = state.movingShot;
  if (!shot.active) return;
  // The small picture out of the frame into a texture, then stretched over
  // the whole frame with a filtered lookup: the interface is drawn over it
  // at the full size.
  state.glState.ReadFramebuffer(state.sceneFramebuffer);
  state.glState.Texture(kMainTextureUnit, shot.texture);
  state.gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, shot.width, shot.height);
  state.frameWidth = width;
  state.frameHeight = height;
  DrawStretched(state, shot.texture, width, height);
  ++state.stats.movingShots;
}

void DrawStretched(State& state, const GLuint texture, const int width, const int height) {
  const Api& gl = state.gl;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const UiVertex corners[6] = {
      {0, 0, 0, 0, 1, 1, 1, 1}, {w, 0, 1, 0, 1, 1, 1, 1}, {w, h, 1, 1, 1, 1, 1, 1},
      {0, 0, 0, 0, 1, 1, 1, 1}, {w, h, 1, 1, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 1},
  };
  StateTracker& track = state.glState;
  PassState pass = ScenePassState(state);
  pass.depthWrite = false;
  track.Begin(pass);
  const UiProgram& p = state.uiProgram;
  track.Program(p.id);
  const Mat4 projection = glm::ortho(0.0f, w, 0.0f, h);
  gl.UniformMatrix4fv(p.projection, 1, GL_FALSE, glm::value_ptr(projection));
  gl.Uniform1i(p.coverageOnly, 0);
  track.Texture(kMainTextureUnit, texture);
  track.VertexArray(state.uiVertexArray);
  gl.BindBuffer(GL_ARRAY_BUFFER, state.uiVertexBuffer);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLES, 0, 6);
  track.VertexArray(0);
}

void ReleaseMovingShot(State& state) {
  MovingShot& shot = state.movingShot;
  if (shot.texture != 0) state.gl.DeleteTextures(1, &shot.texture);
  const bool enabled = shot.enabled;
  shot = {};
  shot.enabled = enabled;
}

}  // namespace suntan::gl
