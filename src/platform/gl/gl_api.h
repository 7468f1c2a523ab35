#pragma once

// The GL entry points the renderer uses, loaded at run time through the
// platform's loader. Types and constants come from the OpenGL ES 3.0 header:
// what compiles against it is the subset that OpenGL 3.3 core, ES 3.0 and
// WebGL 2 share, apart from a handful of ES-only calls that this table leaves
// out (glClearDepthf, glTexStorage2D, glInvalidateFramebuffer, ...).
// Only files of platform/gl include this header.

#ifndef __EMSCRIPTEN__
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include "platform/gl/gl_renderer.h"

namespace suntan::gl {

// clang-format off
#define SUNTAN_GL_FUNCTIONS(X)                                  \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                      \
  X(PFNGLATTACHSHADERPROC, AttachShader)                        \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                            \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                  \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                          \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                  \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)              \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                  \
  X(PFNGLBUFFERDATAPROC, BufferData)                            \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                      \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)    \
  X(PFNGLCLEARPROC, Clear)                                      \
  X(PFNGLCLEARCOLORPROC, ClearColor)                            \
  X(PFNGLCOLORMASKPROC, ColorMask)                              \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                      \
  X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D)              \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                      \
  X(PFNGLCREATESHADERPROC, CreateShader)                        \
  X(PFNGLCULLFACEPROC, CullFace)                                \
  X(PFNGLDELETESYNCPROC, DeleteSync)                            \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                      \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)            \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                      \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)          \
  X(PFNGLDELETESHADERPROC, DeleteShader)                        \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)            \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                              \
  X(PFNGLDEPTHMASKPROC, DepthMask)                              \
  X(PFNGLDISABLEPROC, Disable)                                  \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                            \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                          \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                        \
  X(PFNGLENABLEPROC, Enable)                                    \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)  \
  X(PFNGLFENCESYNCPROC, FenceSync)                              \
  X(PFNGLFINISHPROC, Finish)                                    \
  X(PFNGLFLUSHPROC, Flush)                                      \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)  \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)        \
  X(PFNGLFRONTFACEPROC, FrontFace)                              \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                            \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                  \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                \
  X(PFNGLGENTEXTURESPROC, GenTextures)                          \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                  \
  X(PFNGLGETERRORPROC, GetError)                                \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                          \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)              \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                        \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                          \
  X(PFNGLGETSTRINGPROC, GetString)                              \
  X(PFNGLGETSYNCIVPROC, GetSynciv)                              \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)            \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                          \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                          \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                      \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                            \
  X(PFNGLREADPIXELSPROC, ReadPixels)                            \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)          \
  X(PFNGLSCISSORPROC, Scissor)                                  \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                        \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                            \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                      \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                      \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                              \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                              \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                              \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                              \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                            \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)          \
  X(PFNGLVIEWPORTPROC, Viewport)
// clang-format on

struct Api {
#define SUNTAN_GL_MEMBER(type, name) type name = nullptr;
  SUNTAN_GL_FUNCTIONS(SUNTAN_GL_MEMBER)
#undef SUNTAN_GL_MEMBER

  // False, naming the first missing entry point in the log, when the context
  // lacks one. The browser build takes the statically linked functions and
  // needs no loader.
  bool Load(GlProcLoader loader);
};

// A 2D texture with linear filtering, clamped to the edge, filled from
// tightly packed `pixels` (or left undefined when null).
GLuint MakeTexture(const Api& gl, GLint internalFormat, int width, int height, GLenum format,
                   GLenum type, const void* pixels);

}  // namespace suntan::gl
