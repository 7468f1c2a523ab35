#pragma once

#include <memory>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/gl_state.h"
#include "platform/gl/glyph_cache.h"
#include "platform/gl/mesh_cache.h"
#include "platform/gl/scene_decisions.h"
#include "platform/gl/shader_sources.h"
#include "platform/gl/texture_cache.h"

namespace suntan::gl {

constexpr GLint kShadowMapUnit = 1;
constexpr GLint kGroundUnit = 2;
constexpr GLint kGroundDepthUnit = 3;

struct MeshProgram {
  GLuint id = 0;
  GLint world = -1;
  GLint normalMatrix = -1;
  GLint viewProjection = -1;
  GLint shadowMatrix = -1;
  GLint shadowNormalOffset = -1;
  GLint color = -1;
  GLint opaque = -1;
  GLint towardsSun = -1;
  GLint sunColor = -1;
  GLint ambient = -1;
  GLint shadowBias = -1;
};

struct ShadowProgram {
  GLuint id = 0;
  GLint world = -1;
  GLint lightViewProjection = -1;
};

struct GroundProgram {
  GLuint id = 0;
  GLuint vertexArray = 0;  // none of its own: the vertices are made in the shader
};

struct UiProgram {
  GLuint id = 0;
  GLint projection = -1;
  GLint coverageOnly = -1;
};

struct DepthTarget {
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

// The maps of the shadow, and what they were drawn from.
struct ShadowMap : ShadowRecords {
  DepthTarget still;
  DepthTarget combined;
  GLuint sampled = 0;  // the map the scene looks up this frame
};

// The still ground's picture: its framebuffer, and what it was drawn from.
struct GroundPicture : GroundRecords {
  GLuint framebuffer = 0;
  GLuint color = 0;  // a texture
  GLuint depth = 0;  // a texture
  int width = 0;
  int height = 0;
  bool incompleteReported = false;  // the log says so once
};

struct OffscreenTarget {
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
};

// A mesh draw of this frame with what the passes need of it; what the
// decisions see of it is the frame's SceneDraw of the same `index`.
struct PreparedDraw {
  const MeshDraw* draw = nullptr;
  const MeshCache::GpuMesh* gpu = nullptr;
  GLuint texture = 0;
  MeshShading shading = MeshShading::Lit;
  int index = 0;
  Bounds worldBounds;
  float viewDepth = 0.0f;     // of the box's centre
  float farViewDepth = 0.0f;  // of the box's farthest corner
};

struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

// While the camera moves, nothing of the still picture serves and every
// pixel of the scene is shaded again each frame (and while a large caster
// moves, its shadow over much of it): the scene is drawn then at a half of
// the size each way, into the frame's corner, and stretched over the frame.
// The frame the move stops is drawn at the full size again.
constexpr int kMovingShotDivisor = 2;

struct MovingShotSize {
  int width = 0;
  int height = 0;
};

struct MovingShot {
  bool enabled = false;
  bool known = false;   // `lastCamera` holds the last frame's
  bool active = false;  // this frame is drawn small
  DrawCamera lastCamera;
  GLuint texture = 0;  // the small picture, stretched from
  int width = 0;
  int height = 0;
};

struct UiBatch {
  GLuint texture = 0;
  bool coverageOnly = false;
  GLint first = 0;
  GLsizei count = 0;
};

}  // namespace suntan::gl

namespace suntan {

struct GlRenderer::State {
  // A program whose shaders were sent to the driver and linked, not yet
  // asked whether that worked (the asking waits for the compiler).
  struct PendingProgram {
    GLuint* id = nullptr;  // where the program goes once it proves good
    GLuint program = 0, vertex = 0, fragment = 0;
    const char* name = "";
  };

  gl::Api gl;
  gl::StateTracker glState{gl};  // every state change of the passes goes through it
  bool gles = false;
  bool initialized = false;
  bool parallelCompile = false;  // KHR_parallel_shader_compile: the driver says when it is done
  std::vector<PendingProgram> pending;
  GLsync programsSent = nullptr;  // passed once the driver has worked through the programs
  bool offscreen = false;
  bool errorChecks = false;
  uint64_t frame = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  GlRenderStats stats;

  gl::MeshProgram meshPrograms[gl::kMeshShadingCount];
  gl::ShadowProgram shadowProgram;
  gl::GroundProgram groundProgram;
  gl::UiProgram uiProgram;
  std::unique_ptr<gl::TextureCache> textures;
  std::unique_ptr<gl::MeshCache> meshes;
  gl::GlyphCache glyphs;
  GLuint whiteTexture = 0;
  GLuint glyphTexture = 0;
  gl::ShadowMap shadow;
  gl::GroundPicture ground;
  gl::MovingShot movingShot;
  GLuint sceneFramebuffer = 0;
  gl::OffscreenTarget target;
  GLuint uiVertexArray = 0;
  GLuint uiVertexBuffer = 0;

  // This frame's, kept between frames for their capacity.
  std::vector<gl::PreparedDraw> opaque;
  std::vector<gl::PreparedDraw> transparent;
  std::vector<gl::SceneDraw> sceneDraws;  // the opaque ones, then the see-through ones
  std::vector<gl::ReshadeBox> reshade;
  gl::Sightings sightings;
  gl::StillMapPlan stillPlan;
  std::vector<uint8_t> recordScratch;  // a draw's inputs while they are put together
  std::vector<uint8_t> viewInputs;
  std::vector<gl::UiVertex> uiVertices;
  std::vector<gl::UiBatch> uiBatches;
  std::vector<gl::GlyphQuad> glyphQuads;
};

}  // namespace suntan

namespace suntan::gl {

using State = GlRenderer::State;

// The passes of a frame, in the order Render() runs them: preparing the
// draws (draw_prepare.cpp), the shadow maps (shadow_pass.cpp), the scene
// (main_pass.cpp, which draws the still ground from its picture:
// still_picture.cpp) and the interface (ui_pass.cpp). Each pass begins from a
// whole PassState.
void PrepareMeshDraws(State& state, const DrawList& list);
void DrawShadowMap(State& state, const DrawList& list);
// Clears the frame and draws the 3D scene into it; the clear is left out where the still scene's
// picture is put back over every pixel, colour and depth.
void DrawScene(State& state, const DrawList& list, float aspect);
void ReleaseGroundPicture(State& state);
void DrawUi(State& state, const DrawList& list, int width, int height);

// The moving shot (see MovingShot). Begin decides, once the frame is bound
// with its viewport and before the scene is drawn; when it says yes the
// scene is drawn small, and End stretches it over the frame.
MovingShotSize MovingShotSizeFor(int width, int height);
bool BeginMovingShot(State& state, const DrawList& list, int width, int height);
void EndMovingShot(State& state, int width, int height);
// `texture` over the whole of the bound frame, blending off.
void DrawStretched(State& state, GLuint texture, int width, int height);
void ReleaseMovingShot(State& state);

// Has the driver build the shader variants the passes above may draw with,
// in the frame's framebuffer (bound) and the still picture's, without
// drawing a pixel.
void WarmShaderVariants(State& state);
// The still picture's framebuffer at the frame's size; false when it cannot
// be complete, and then none is kept.
bool EnsureGroundPicture(StateTracker& gl, GroundPicture& picture, int width, int height,
                         bool gles);

// Shared by the passes.
inline const PreparedDraw& DrawAt(const State& state, const int index) {
  const size_t i = static_cast<size_t>(index);
  return i < state.opaque.size() ? state.opaque[i] : state.transparent[i - state.opaque.size()];
}
// The frame's framebuffer and viewport, the rest as a PassState begins.
PassState ScenePassState(const State& state);
void DrawElements(State& state, const MeshCache::GpuMesh& gpu);
// A mesh draw with the program of its shading, into what is bound.
void DrawMesh(State& state, const PreparedDraw& d, bool counted = true);
// Whether the ground is drawn from its picture this frame; the picture is
// brought up to date first.
bool GroundFromPicture(State& state, const DrawList& list, float aspect);
// The still ground into the frame from its picture, colour and depth.
void RestoreGroundPicture(State& state);

}  // namespace suntan::gl
