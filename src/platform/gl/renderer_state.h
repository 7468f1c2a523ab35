#pragma once

#include <memory>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/glyph_cache.h"
#include "platform/gl/mesh_cache.h"
#include "platform/gl/shader_sources.h"
#include "platform/gl/texture_cache.h"

namespace suntan::gl {

// About one texel a pixel where the game's camera looks at the beach: a finer
// map costs a software rasteriser's lookups their cache.
constexpr int kShadowMapSize = 1024;
constexpr GLint kMainTextureUnit = 0;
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

struct PreparedDraw;

// A shadow caster as the map last saw it, matched across frames by its draw.
struct ShadowCaster {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  int ordinal = 0;  // among this frame's casters of the same instance and mesh
  std::vector<uint8_t> inputs;
  uint64_t movedFrame = 0;             // 0: has not moved since it was first seen
  bool inStill = false;                // its depth, from `inputs`, is in the still map
  const PreparedDraw* draw = nullptr;  // this frame's, or null when gone
};

// Two maps under one projection. The casters that stand still (the lounger,
// the umbrella, the props, the body between its moves) are drawn once into
// `still`; while some caster moves, `combined` is a copy of it with the
// moving ones drawn in, so a frame of play draws only those.
struct ShadowMap {
  DepthTarget still;
  DepthTarget combined;
  GLuint sampled = 0;   // the map the scene looks up this frame
  bool active = false;  // this frame has casters
  bool fitted = false;
  Vec3 fittedSun{0.0f};
  Mat4 lightViewProjection{1.0f};
  Mat4 textureMatrix{1.0f};  // world to shadow-map texture space and depth 0..1
  float normalOffset = 0.0f;
  std::vector<ShadowCaster> casters;
  uint64_t stillVersion = 0;  // counts the still map's drawings
};

// A box of the screen in pixels, from the bottom left, ends excluded: where
// a moving caster's shadow may fall on a ground draw (`draw`), or a part of
// the ground's picture to draw again.
struct ReshadeBox {
  const PreparedDraw* draw = nullptr;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A draw that may be ground, as last seen, matched across frames like a
// shadow caster. One that moved lately (a stencil under the finger, a drop of
// cream) is drawn as it is and left out of the picture, so that the rest of
// the ground keeps its picture.
struct GroundCandidate {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  int ordinal = 0;
  std::vector<uint8_t> inputs;
  uint64_t movedFrame = 0;  // 0: has not moved since it was first seen
  PreparedDraw* draw = nullptr;
};

// A draw as it was drawn into the ground's picture, and where.
struct GroundMember {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  int ordinal = 0;
  std::vector<uint8_t> inputs;
  ReshadeBox box;
};

// The still ground (what the sun lights and stands still: the sand, the sea,
// the lounger, the body between strokes) as last lit and shadowed by the
// still casters, a texel a pixel. While the camera, the light and the still
// map stay as they were, the ground is drawn from it, shaded again only where
// a moving caster's shadow may fall, and drawn into again only where a draw
// joined it or left it.
struct GroundPicture {
  std::vector<GroundCandidate> candidates;
  std::vector<GroundMember> members;  // what the picture shows
  GLuint framebuffer = 0;
  GLuint color = 0;  // a texture
  GLuint depth = 0;  // a texture
  int width = 0;
  int height = 0;
  bool valid = false;
  std::vector<uint8_t> drawnFrom;  // the view, the light and the map it was shaded with
  std::vector<uint8_t> lastFrame;  // the same, last frame
  std::vector<uint8_t> scratch;
};

struct OffscreenTarget {
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
};

// A mesh draw of this frame with what the passes need of it.
struct PreparedDraw {
  const MeshDraw* draw = nullptr;
  const MeshCache::GpuMesh* gpu = nullptr;
  GLuint texture = 0;
  MeshShading shading = MeshShading::Lit;
  bool ground = false;          // may be drawn from the ground picture
  ReshadeBox screenBox;         // of a ground draw's box, this frame
  bool screenBoxWhole = false;  // a corner lies behind the eye
  Bounds worldBounds;
  float viewDepth = 0.0f;     // of the box's centre
  float farViewDepth = 0.0f;  // of the box's farthest corner
};

struct UiVertex {
  float x, y, u, v, r, g, b, a;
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
  GLuint sceneFramebuffer = 0;
  gl::OffscreenTarget target;
  GLuint uiVertexArray = 0;
  GLuint uiVertexBuffer = 0;

  // Scratch, kept between frames for their capacity.
  std::vector<gl::PreparedDraw> opaque;
  std::vector<gl::PreparedDraw> transparent;
  std::vector<gl::ReshadeBox> reshade;
  std::vector<gl::ReshadeBox> pictureChanges;
  std::vector<const gl::PreparedDraw*> movingCasterDraws;
  std::vector<uint8_t> recordScratch;  // a caster's inputs while they are matched
  std::vector<gl::UiVertex> uiVertices;
  std::vector<gl::UiBatch> uiBatches;
  std::vector<gl::GlyphQuad> glyphQuads;
};

}  // namespace suntan

namespace suntan::gl {

using State = GlRenderer::State;

// The passes of a frame, in the order Render() runs them.
void PrepareMeshDraws(State& state, const DrawList& list);
void DrawShadowMap(State& state, const DrawList& list);
// Clears the frame (bound, with its viewport set) and draws the 3D scene into
// it; the clear is left out where the still scene's picture is put back over
// every pixel, colour and depth.
void DrawScene(State& state, const DrawList& list, float aspect);
void ReleaseGroundPicture(State& state);
void DrawUi(State& state, const DrawList& list, int width, int height);

// Has the driver build the shader variants the passes above may draw with,
// in the frame's framebuffer (bound) and the still picture's, without
// drawing a pixel.
void WarmShaderVariants(State& state);
// The still picture's framebuffer at the frame's size; false when it cannot
// be complete.
bool EnsureGroundPicture(const Api& gl, GroundPicture& picture, int width, int height, bool gles);

}  // namespace suntan::gl
