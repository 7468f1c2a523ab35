/*
 * Starts, drives and tears down the OpenGL renderer, with everything kept in one heap-allocated
 * State. Starting has two halves: StartInitialize sends shader programs and the first textures to
 * the driver, ProgramsBuilt can be polled meanwhile, and FinishInitialize collects the programs
 * and builds the shadow maps. Render then takes a draw list through mesh preparation, shadow map,
 * scene and interface, and afterwards lets the caches drop what is no longer used. Shutdown
 * releases the GL objects and swaps in a fresh State that keeps the caller's settings, so the same
 * renderer can be started again. The GL context must be current for all of it.
 */
#include "platform/gl/gl_renderer.h"

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/gl/renderer_state.h"
#include "platform/gl/shader_sources.h"

namespace suntan {
namespace {

using gl::Api;

// KHR_parallel_shader_compile's question: whether the driver is done with
// a program, answered without waiting for it.
constexpr GLenum kCompletionStatus = 0x91B1;

// GL counts the terminating null in the log's length, so the string has room for it. At least one
// byte is allotted, which gives the call a real buffer even when the driver reports a length of 0.
std::string ShaderLog(const Api& gl, const GLuint shader) {
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  gl.GetShaderInfoLog(shader, length, nullptr, text.data());
  return text;
}

std::string ProgramLog(const Api& gl, const GLuint program) {
  GLint length = 0;
  gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  gl.GetProgramInfoLog(program, length, nullptr, text.data());
  return text;
}

// A stage's source in parts: the header, any shared code, the stage's own.
using ShaderParts = std::vector<const char*>;

// The null length array tells GL that each part ends at its own null byte. The parts are joined in
// order, so the header has to come first: GLSL accepts a #version line only at the very start.
GLuint SendShader(const Api& gl, const GLenum stage, const ShaderParts& parts) {
  const GLuint shader = gl.CreateShader(stage);
  gl.ShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
  gl.CompileShader(shader);
  return shader;
}

// Compiles and links without asking how it went: a driver that compiles on
// threads of its own (in the browser: another process) goes on meanwhile,
// and FinishPrograms asks once it is done.
void SendProgram(GlRenderer::State& s, GLuint& id, const ShaderParts& vertex,
                 const ShaderParts& fragment, const char* name) {
  const Api& gl = s.gl;
  GlRenderer::State::PendingProgram p;
  // The address is written later, by TakePrograms, so it must point into the State that holds the
  // pending entry. Until then the program's id there stays 0, which lets Shutdown tell a sent
  // program from a taken one.
  p.id = &id;
  p.name = name;
  p.vertex = SendShader(gl, GL_VERTEX_SHADER, vertex);
  p.fragment = SendShader(gl, GL_FRAGMENT_SHADER, fragment);
  p.program = gl.CreateProgram();
  gl.AttachShader(p.program, p.vertex);
  gl.AttachShader(p.program, p.fragment);
  gl.LinkProgram(p.program);
  s.pending.push_back(p);
}

// Asking for the compile status makes the driver finish the shader first, so this can block. That
// is why it is asked here and not right after CompileShader.
bool ShaderCompiled(const Api& gl, const GLuint shader, const char* stage, const char* name) {
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  Log::Error(std::string("GL: the ") + name + " " + stage +
             " shader does not compile: " + ShaderLog(gl, shader));
  return false;
}

// The programs sent, each kept where it belongs when it compiled and linked.
bool TakePrograms(GlRenderer::State& s) {
  const Api& gl = s.gl;
  bool all = true;
  for (const GlRenderer::State::PendingProgram& p : s.pending) {
    // Both asked, so that the log says what is wrong with each.
    const bool vertex = ShaderCompiled(gl, p.vertex, "vertex", p.name);
    const bool fragment = ShaderCompiled(gl, p.fragment, "fragment", p.name);
    bool ok = vertex && fragment;
    // A program with a broken shader cannot link, so the link is not asked about then: its log
    // would only repeat the shader's failure.
    if (ok) {
      GLint linked = GL_FALSE;
      gl.GetProgramiv(p.program, GL_LINK_STATUS, &linked);
      ok = linked == GL_TRUE;
      if (!ok) {
        Log::Error(std::string("GL: the ") + p.name +
                   " program does not link: " + ProgramLog(gl, p.program));
      }
    }
    // The shaders are needed no more once the link result is known. GL only marks an attached
    // shader for deletion and frees it together with its program, so this is right for linked
    // programs too.
    gl.DeleteShader(p.vertex);
    gl.DeleteShader(p.fragment);
    if (ok) {
      *p.id = p.program;
    } else {
      // The id keeps its 0. The loop goes on, so one run logs every broken program, and those that
      // did link are stored where Shutdown finds them.
      gl.DeleteProgram(p.program);
      all = false;
    }
  }
  s.pending.clear();
  return all;
}

// Indexed by the MeshShading value, as meshPrograms and the headers in SendPrograms are; a new
// shading needs its name at the same place.
constexpr const char* kMeshProgramNames[gl::kMeshShadingCount] = {"unlit mesh", "lit mesh",
                                                                  "shadowed mesh"};

void SendPrograms(GlRenderer::State& s) {
  // Kept alive until every source is sent: the driver copies it then.
  std::string meshHeaders[gl::kMeshShadingCount];
  for (int i = 0; i < gl::kMeshShadingCount; ++i) {
    meshHeaders[i] =
        gl::ShaderHeader(s.gles) + gl::MeshShadingDefines(static_cast<gl::MeshShading>(i));
    const char* header = meshHeaders[i].c_str();
    // All mesh variants share the same two sources; the defines in the header are what sets them
    // apart.
    SendProgram(s, s.meshPrograms[i].id, {header, gl::kMeshVertexShader},
                {header, gl::kMeshFragmentShader}, kMeshProgramNames[i]);
  }
  const std::string text = gl::ShaderHeader(s.gles);
  const char* header = text.c_str();
  SendProgram(s, s.shadowProgram.id, {header, gl::kShadowVertexShader},
              {header, gl::kShadowFragmentShader}, "shadow");
  SendProgram(s, s.uiProgram.id, {header, gl::kUiVertexShader}, {header, gl::kUiFragmentShader},
              "ui");
  SendProgram(s, s.groundProgram.id, {header, gl::kGroundVertexShader},
              {header, gl::kGroundFragmentShader}, "ground");
}

// A variant that does not use a uniform gets location -1 for it, and GL silently ignores values
// set at -1. One list therefore serves all shadings.
void FindMeshUniforms(const Api& gl, gl::MeshProgram& m) {
  const auto at = [&](const char* uniform) { return gl.GetUniformLocation(m.id, uniform); };
  m.world = at("uWorld");
  m.normalMatrix = at("uNormalMatrix");
  m.viewProjection = at("uViewProjection");
  m.shadowMatrix = at("uShadowMatrix");
  m.shadowNormalOffset = at("uShadowNormalOffset");
  m.color = at("uColor");
  m.opaque = at("uOpaque");
  m.towardsSun = at("uTowardsSun");
  m.sunColor = at("uSunColor");
  m.ambient = at("uAmbient");
  m.shadowBias = at("uShadowBias");
  // Uniform1i writes to the program in use, so the program is bound before its samplers get their
  // texture units. The units never change afterwards and are set just this once.
  gl.UseProgram(m.id);
  gl.Uniform1i(at("uMainTexture"), gl::kMainTextureUnit);
  gl.Uniform1i(at("uShadowMap"), gl::kShadowMapUnit);
}

bool FinishPrograms(GlRenderer::State& s) {
  if (!TakePrograms(s)) return false;
  const Api& gl = s.gl;
  for (gl::MeshProgram& m : s.meshPrograms) FindMeshUniforms(gl, m);
  gl::GroundProgram& ground = s.groundProgram;
  gl.UseProgram(ground.id);
  gl.Uniform1i(gl.GetUniformLocation(ground.id, "uGround"), gl::kGroundUnit);
  gl.Uniform1i(gl.GetUniformLocation(ground.id, "uGroundDepth"), gl::kGroundDepthUnit);
  // No attributes are set up in this vertex array, but a core profile context refuses to draw
  // without one bound.
  gl.GenVertexArrays(1, &ground.vertexArray);

  gl::ShadowProgram& sh = s.shadowProgram;
  sh.world = gl.GetUniformLocation(sh.id, "uWorld");
  sh.lightViewProjection = gl.GetUniformLocation(sh.id, "uLightViewProjection");

  gl::UiProgram& ui = s.uiProgram;
  ui.projection = gl.GetUniformLocation(ui.id, "uProjection");
  ui.coverageOnly = gl.GetUniformLocation(ui.id, "uCoverageOnly");
  gl.UseProgram(ui.id);
  // The interface samples texture unit 0. The program bound here is unbound below, so that none
  // stays in use after the start.
  gl.Uniform1i(gl.GetUniformLocation(ui.id, "uTexture"), 0);
  gl.UseProgram(0);
  return true;
}

// Makes a depth-only framebuffer whose texture can be sampled with a built-in comparison. The
// comparison settings go to the texture bound to GL_TEXTURE_2D, so they rely on MakeTexture
// leaving the new one bound.
bool BuildDepthTarget(const Api& gl, gl::DepthTarget& target) {
  target.texture = MakeTexture(gl, GL_DEPTH_COMPONENT24, gl::kShadowMapSize, gl::kShadowMapSize,
                               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A lookup passes where the reference depth is less than or equal to the stored one: 0.4 against
  // a stored 0.5 gives 1 (lit), 0.6 gives 0 (shadowed). With linear filtering the results of
  // neighbouring texels may be blended.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.GenFramebuffers(1, &target.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are both turned off; desktop GL
  // can otherwise call the framebuffer incomplete.
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) Log::Error("GL: the shadow-map framebuffer is not complete");
  return complete;
}

// When the first target fails the second is not tried. Whatever was made stays in the State, and
// FinishInitialize answers the failure with Shutdown, which releases it.
bool BuildShadowMap(GlRenderer::State& s) {
  return BuildDepthTarget(s.gl, s.shadow.still) && BuildDepthTarget(s.gl, s.shadow.combined);
}

void ReleaseDepthTarget(const Api& gl, gl::DepthTarget& target) {
  if (target.texture != 0) gl.DeleteTextures(1, &target.texture);
  if (target.framebuffer != 0) gl.DeleteFramebuffers(1, &target.framebuffer);
  // Back to zero names, so that releasing twice does nothing the second time.
  target = {};
}

// Describes UiVertex to GL: two floats at byte 0, two at byte 8 and four at byte 16. The offsets
// are written out by hand, so a change to the struct's order or types must be made here and in the
// interface's vertex shader as well.
void BuildUiBuffers(GlRenderer::State& s) {
  const Api& gl = s.gl;
  gl.GenVertexArrays(1, &s.uiVertexArray);
  gl.GenBuffers(1, &s.uiVertexBuffer);
  gl.BindVertexArray(s.uiVertexArray);
  // VertexAttribPointer records the buffer bound at the time of the call in the vertex array, so
  // the buffer has to be bound before the attributes are described.
  gl.BindBuffer(GL_ARRAY_BUFFER, s.uiVertexBuffer);
  const GLsizei stride = sizeof(gl::UiVertex);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                         reinterpret_cast<const void*>(2 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                         reinterpret_cast<const void*>(4 * sizeof(float)));
  gl.BindVertexArray(0);
}

void ReleaseTarget(gl::StateTracker& gl, gl::OffscreenTarget& target) {
  gl.DeleteFramebuffer(target.framebuffer);
  if (target.color != 0) gl.gl().DeleteRenderbuffers(1, &target.color);
  if (target.depth != 0) gl.gl().DeleteRenderbuffers(1, &target.depth);
  target = {};
}

// Keeps the target while the size is the same and rebuilds it whole when either side changes,
// because the colour and depth storage must match the frame. Going from 800x600 to 800x601
// releases and recreates all three objects.
bool EnsureTarget(gl::StateTracker& tracker, gl::OffscreenTarget& target, const int width,
                  const int height) {
  if (target.framebuffer != 0 && target.width == width && target.height == height) return true;
  ReleaseTarget(tracker, target);
  const Api& gl = tracker.gl();
  target.width = width;
  target.height = height;
  gl.GenRenderbuffers(1, &target.color);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target.color);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.GenRenderbuffers(1, &target.depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target.depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gl.GenFramebuffers(1, &target.framebuffer);
  // Bound through the tracker and not the raw table, since the tracker is what later passes go
  // through to choose their framebuffer.
  tracker.Framebuffer(target.framebuffer);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    Log::Error("GL: the offscreen framebuffer is not complete");
    // Clears the stored size and names too, so the next frame tries again instead of taking a
    // half-made target for a finished one.
    ReleaseTarget(tracker, target);
  }
  return complete;
}

std::string GlString(const Api& gl, const GLenum name) {
  // GetString answers null on an error, and a std::string must not be built from null.
  const GLubyte* text = gl.GetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "?";
}

}  // namespace

GlRenderer::GlRenderer() : state_(std::make_unique<State>()) {}

GlRenderer::~GlRenderer() {
  Shutdown();
}

bool GlRenderer::initialized() const {
  return state_->initialized;
}

// The one-call start: it does not poll ProgramsBuilt, so FinishInitialize waits in the driver for
// as long as the programs take.
bool GlRenderer::Initialize(const GlProcLoader loader, const bool gles) {
  return StartInitialize(loader, gles, /*parallelCompile=*/false) && FinishInitialize();
}

bool GlRenderer::StartInitialize(const GlProcLoader loader, const bool gles,
                                 const bool parallelCompile) {
  // Must come before the reference below is taken: on a started renderer Shutdown replaces the
  // State, and an earlier reference would dangle.
  Shutdown();
  State& s = *state_;
  s.gles = gles;
  // Nothing has been created on the context yet, and initialized is still false, so a later
  // Shutdown has nothing to do.
  if (!s.gl.Load(loader)) return false;
  Log::Info("GL: " + GlString(s.gl, GL_VERSION) + " on " + GlString(s.gl, GL_RENDERER));
  // Caches exist from here on so that Shutdown() can empty them whatever
  // failed below.
  s.textures = std::make_unique<gl::TextureCache>(s.gl);
  s.meshes = std::make_unique<gl::MeshCache>(s.gl);
  // Set before the programs are known to work, so that Shutdown cleans up a start that is
  // abandoned halfway. Render checks this flag alone, so callers must wait for FinishInitialize to
  // succeed before drawing.
  s.initialized = true;
  s.parallelCompile = parallelCompile;
  SendPrograms(s);
  // Sent while the programs build, not after them.
  const uint8_t white[4] = {255, 255, 255, 255};
  s.whiteTexture = MakeTexture(s.gl, GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
  s.glyphTexture = MakeTexture(s.gl, GL_R8, gl::GlyphCache::kAtlasSize, gl::GlyphCache::kAtlasSize,
                               GL_RED, GL_UNSIGNED_BYTE, s.glyphs.atlas());
  BuildUiBuffers(s);
  // Without the extension, a fence behind the programs tells when the
  // driver has come to it, which (where it compiles as the commands come)
  // is when they are built.
  if (!parallelCompile) s.programsSent = s.gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Pushes the queued commands out to the driver. ProgramsBuilt merely looks at the fence and
  // flushes nothing itself, so without this the fence might not be reached while the caller polls.
  s.gl.Flush();
  return true;
}

// Done does not mean good: a program that failed to compile counts as finished too, and
// FinishInitialize finds that out. With no fence, or with nothing pending, the answer is true.
bool GlRenderer::ProgramsBuilt() const {
  const State& s = *state_;
  if (!s.parallelCompile) {
    GLint status = GL_SIGNALED;
    if (s.programsSent != nullptr)
      s.gl.GetSynciv(s.programsSent, GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
  }
  for (const State::PendingProgram& p : s.pending) {
    GLint done = GL_FALSE;
    s.gl.GetProgramiv(p.program, kCompletionStatus, &done);
    if (done != GL_TRUE) return false;
  }
  return true;
}

// May be called before ProgramsBuilt says yes; the status queries then block until the driver is
// done. On failure everything is released, and a new try has to begin with StartInitialize.
bool GlRenderer::FinishInitialize() {
  State& s = *state_;
  if (!s.initialized) return false;
  if (s.programsSent != nullptr) s.gl.DeleteSync(s.programsSent);
  s.programsSent = nullptr;
  if (!FinishPrograms(s) || !BuildShadowMap(s)) {
    Shutdown();
    return false;
  }
  return true;
}

void GlRenderer::Shutdown() {
  State& s = *state_;
  if (!s.initialized) return;
  const Api& gl = s.gl;
  if (s.programsSent != nullptr) gl.DeleteSync(s.programsSent);
  // Filled only when the start was cut short between its two halves. These programs are not yet
  // stored in their ids, which are still 0, so the loops below do not delete them a second time.
  for (const State::PendingProgram& p : s.pending) {
    gl.DeleteShader(p.vertex);
    gl.DeleteShader(p.fragment);
    gl.DeleteProgram(p.program);
  }
  s.textures.reset();
  s.meshes.reset();
  for (gl::MeshProgram& mesh : s.meshPrograms) {
    if (mesh.id != 0) gl.DeleteProgram(mesh.id);
  }
  for (GLuint* program : {&s.shadowProgram.id, &s.uiProgram.id, &s.groundProgram.id}) {
    if (*program != 0) gl.DeleteProgram(*program);
  }
  for (GLuint* texture : {&s.whiteTexture, &s.glyphTexture}) {
    if (*texture != 0) gl.DeleteTextures(1, texture);
  }
  ReleaseDepthTarget(gl, s.shadow.still);
  ReleaseDepthTarget(gl, s.shadow.combined);
  if (s.uiVertexBuffer != 0) gl.DeleteBuffers(1, &s.uiVertexBuffer);
  if (s.uiVertexArray != 0) gl.DeleteVertexArrays(1, &s.uiVertexArray);
  if (s.groundProgram.vertexArray != 0) gl.DeleteVertexArrays(1, &s.groundProgram.vertexArray);
  ReleaseTarget(s.glState, s.target);
  gl::ReleaseGroundPicture(s);
  gl::ReleaseMovingShot(s);
  // The new State starts with no GL names, frame count 0 and an unloaded function table; only the
  // three settings made by the caller carry over.
  auto fresh = std::make_unique<State>();
  fresh->offscreen = s.offscreen;
  fresh->movingShot.enabled = s.movingShot.enabled;
  fresh->errorChecks = s.errorChecks;
  // Destroys the old State, and with it what `s` and `gl` refer to, so this has to stay the last
  // step.
  state_ = std::move(fresh);
}

// Takes effect at the next Render. Turning it off does not free the offscreen target, which stays
// for reuse until Shutdown.
void GlRenderer::SetOffscreen(const bool offscreen) {
  state_->offscreen = offscreen;
}

void GlRenderer::SetMovingShot(const bool enabled) {
  state_->movingShot.enabled = enabled;
}

void GlRenderer::SetErrorChecks(const bool enabled) {
  state_->errorChecks = enabled;
}

void GlRenderer::Render(const DrawList& list, const int framebufferWidth,
                        const int framebufferHeight) {
  State& s = *state_;
  // A minimised window may report a size of 0. Returning here also keeps the aspect ratio from
  // dividing by zero, and leaves the frame count and the last stats as they were.
  if (!s.initialized || framebufferWidth <= 0 || framebufferHeight <= 0) return;
  const Api& gl = s.gl;
  ++s.frame;
  s.stats = {};
  // Whatever used GL between frames (a window's own clear) is not known here.
  s.glState.Forget();
  const float aspect = static_cast<float>(framebufferWidth) / static_cast<float>(framebufferHeight);

  // Comes first because it fills the sorted draw lists and uploads the meshes and textures that
  // the passes after it draw from.
  gl::PrepareMeshDraws(s, list);
  gl::DrawShadowMap(s, list);

  GLuint framebuffer = 0;
  if (s.offscreen) {
    if (!EnsureTarget(s.glState, s.target, framebufferWidth, framebufferHeight)) return;
    framebuffer = s.target.framebuffer;
  }
  s.sceneFramebuffer = framebuffer;
  s.frameWidth = framebufferWidth;
  s.frameHeight = framebufferHeight;
  // Before the clear below, because glClear obeys the colour mask, depth mask and scissor in force
  // at the time.
  s.glState.Begin(gl::ScenePassState(s));
  // The scene pass clears the frame itself, or puts the still picture back
  // over every pixel of it: a software rasteriser would clear twice. A
  // phone's GPU, which draws the frame tile by tile, is told at once that
  // nothing of the last frame is needed.
  if (s.gles) {
    s.glState.ClearColor(list.camera.clearColor);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  const bool movingShot = gl::BeginMovingShot(s, list, framebufferWidth, framebufferHeight);
  gl::DrawScene(s, list, aspect);
  if (movingShot) gl::EndMovingShot(s, framebufferWidth, framebufferHeight);
  // The first frame builds every shader variant it uses. Sent on now, the
  // scene is rasterised (on a software renderer's own threads) while the
  // interface's variants are built, instead of after them.
  if (s.frame == 1) gl.Flush();
  gl::DrawUi(s, list, framebufferWidth, framebufferHeight);

  // Cleaned up after drawing, when this frame's draws have already claimed their meshes and
  // textures under the current frame number. The live counts are read after that, so they show
  // what is kept.
  s.textures->ForgetDead();
  s.meshes->ReleaseUnused(s.frame);
  s.glyphs.ForgetDeadFonts();
  s.stats.liveTextures = s.textures->size();
  s.stats.liveMeshBuffers = s.meshes->size();
  if (s.errorChecks) {
    // GL can hold several error flags and hands out one per call, so the loop empties them all;
    // otherwise a leftover would be blamed on the next frame. The first one found is the one
    // reported.
    for (GLenum error = gl.GetError(); error != GL_NO_ERROR; error = gl.GetError()) {
      if (s.stats.glError == 0) s.stats.glError = error;
    }
  }
}

// Renders one frame in advance so that uploads and shader variants are paid for early, then resets
// the frame history. The GL objects and caches stay; what is forgotten is which casters, picture
// members and camera shot came before, so the first real frame does not build on this one.
void GlRenderer::DrawAhead(const DrawList& list, const int framebufferWidth,
                           const int framebufferHeight) {
  Render(list, framebufferWidth, framebufferHeight);
  State& s = *state_;
  if (!s.initialized) return;
  gl::WarmShaderVariants(s);
  // Rasterised now, not in the first frame.
  s.gl.Finish();
  // The next Render counts up to 1 and is treated as the first frame again.
  s.frame = 0;
  s.shadow.casters.clear();
  s.shadow.fitted = false;
  gl::GroundPicture& picture = s.ground;
  picture.candidates.clear();
  picture.members.clear();
  picture.valid = false;
  picture.drawnFrom.clear();
  picture.lastFrame.clear();
  s.movingShot.known = false;
}

// Returns tightly packed RGBA, four bytes a pixel, with the bottom row first as GL delivers it.
// Empty before the first frame has been drawn.
std::vector<uint8_t> GlRenderer::ReadPixels() const {
  State& s = *state_;
  if (!s.initialized || s.frameWidth <= 0 || s.frameHeight <= 0) return {};
  const Api& gl = s.gl;
  // The cast comes first so that the whole product is computed in size_t and not in int.
  std::vector<uint8_t> pixels(static_cast<size_t>(s.frameWidth) * s.frameHeight * 4);
  // Goes by the offscreen setting as it is now, so the setting should not change between Render
  // and this call.
  s.glState.ReadFramebuffer(s.offscreen ? s.target.framebuffer : 0);
  // Rows are padded to a multiple of 4 bytes, which RGBA rows already are: 3 pixels take 12 bytes.
  // The buffer size above therefore fits exactly.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(0, 0, s.frameWidth, s.frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  s.glState.ReadFramebuffer(0);
  return pixels;
}

int GlRenderer::frame_width() const {
  return state_->frameWidth;
}
int GlRenderer::frame_height() const {
  return state_->frameHeight;
}

// Blocks until the GPU has carried out everything sent so far.
void GlRenderer::Finish() const {
  if (state_->initialized) state_->gl.Finish();
}

// The reference points into the State: the next Render overwrites the values, and Shutdown or a
// new start destroys them. Copy the struct to keep it.
const GlRenderStats& GlRenderer::stats() const {
  return state_->stats;
}

}  // namespace suntan
