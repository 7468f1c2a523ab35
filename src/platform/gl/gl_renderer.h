#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/draw_list.h"

namespace suntan {

// Looks up a GL entry point by name: glfwGetProcAddress on the desktop, the
// WebGL context's own lookup in the browser.
using GlProcLoader = void* (*)(const char* name);

// What the last Render() did, for tests and benchmarks.
struct GlRenderStats {
  int meshDraws = 0;
  int shadings[3] = {};  // mesh draws of each MeshShading (platform/gl/shader_sources.h)
  int shadowCasters = 0;
  bool shadowMapDrawn = false;         // false when the casters stood still and the map was kept
  bool stillShadowMapDrawn = false;    // the casters that stand still drawn again
  int movingShadowCasters = 0;         // drawn over a copy of the still ones
  int groundDrawsFromPicture = 0;      // still ground drawn from its shaded picture
  bool groundPictureDrawn = false;     // the whole of it
  int groundPicturePixelsRedrawn = 0;  // of its parts drawn again, a draw having come or gone
  int groundPixelsReshaded = 0;        // of the ground's picture, shaded again under moving shadows
  int movingShots = 0;                 // 1: the scene was drawn small (a move)
  int uiQuads = 0;
  int texturesCreated = 0;
  int textureRowsUploaded = 0;
  int textureRunsUploaded = 0;
  int textureRowsCopiedOnGpu = 0;  // rows of textures started as a copy of another on the GPU
  int meshUploads = 0;             // shared meshes sent to the GPU for the first time
  int morphUploads = 0;            // blend-shape instances re-morphed and sent
  int glyphsRasterized = 0;
  size_t liveTextures = 0;
  size_t liveMeshBuffers = 0;
  unsigned glError = 0;  // first GL error of the frame, when error checks are on
};

// Draws a DrawList with OpenGL 3.3 core or OpenGL ES 3.0 / WebGL 2. The GL
// context must be current on this thread for every call, destruction included.
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // `gles`: the context is OpenGL ES 3.0 / WebGL 2 rather than desktop GL 3.3.
  // False, with the reason in the log, when the context falls short.
  bool Initialize(GlProcLoader loader, bool gles);
  // Initialize in two halves with the shader compiler's work between them:
  // StartInitialize sends every program to the driver; with
  // `parallelCompile` (the context has KHR_parallel_shader_compile enabled)
  // ProgramsBuilt says, without waiting, whether the driver is done with
  // them, else it is at once. FinishInitialize then asks how the programs
  // came out (which waits for any still building) and makes the rest; false,
  // with the reason in the log, as Initialize.
  bool StartInitialize(GlProcLoader loader, bool gles, bool parallelCompile);
  bool ProgramsBuilt() const;
  bool FinishInitialize();
  bool initialized() const;
  // Releases every GL object. Also done by the destructor.
  void Shutdown();

  // Off: draw into the context's default framebuffer. On: into a framebuffer
  // of the renderer's own of the size given to Render(), for screenshots
  // from hidden windows.
  void SetOffscreen(bool offscreen);
  // On: while the camera moves (and has not cut to another shot), or casters
  // that moved this frame cover a tenth of the screen, the 3D scene is drawn
  // at half the size each way and stretched over the frame; the frame they
  // stop is drawn at the full size. Off by default.
  void SetMovingShot(bool enabled);
  // Reads glGetError once at the end of each frame into stats().glError.
  // Off by default: on WebGL it stalls the pipeline.
  void SetErrorChecks(bool enabled);

  void Render(const DrawList& list, int framebufferWidth, int framebufferHeight);
  // Renders `list` as Render() would, to build what a first frame builds
  // (the GPU's copies of meshes and textures, the driver's shader variants
  // for the states drawn with), and then forgets what frames compare with
  // the one before (the shadow casters, the still scene's picture), so that
  // the frame after it draws as a first frame does. The picture it leaves
  // in the framebuffer is not meant to be shown.
  void DrawAhead(const DrawList& list, int framebufferWidth, int framebufferHeight);

  // The last frame drawn, RGBA, 4 bytes a pixel, bottom row first (so pixel
  // (x, y) of a screen point is at (y * width + x) * 4).
  std::vector<uint8_t> ReadPixels() const;
  int frame_width() const;
  int frame_height() const;

  // Waits for the GPU to finish; for timing only.
  void Finish() const;

  const GlRenderStats& stats() const;

  struct State;  // GL objects and caches; defined inside platform/gl only

 private:
  std::unique_ptr<State> state_;
};

}  // namespace suntan
