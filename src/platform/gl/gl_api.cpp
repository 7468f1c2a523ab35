/*
 * Fills a table of GL function pointers and creates textures through it. The browser build takes
 * the addresses of linked functions, while other builds ask the given loader for each name. Load
 * has to succeed before MakeTexture is used, as that calls through the table without checking it.
 */
#include "platform/gl/gl_api.h"

#include <string>

#include "platform/core/log.h"

namespace suntan::gl {

#ifdef __EMSCRIPTEN__

// Looking the functions up by name would make the page carry the JavaScript
// of every WebGL entry point, used or not.
bool Api::Load(GlProcLoader) {
#define SUNTAN_GL_TAKE(type, name) name = &::gl##name;
  SUNTAN_GL_FUNCTIONS(SUNTAN_GL_TAKE)
#undef SUNTAN_GL_TAKE
  return true;
}

#else

bool Api::Load(const GlProcLoader loader) {
  if (loader == nullptr) {
    Log::Error("GL: no function loader given");
    return false;
  }
  bool complete = true;
  const auto load = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)> >(loader(name));
    // Loading goes on after a miss, so the remaining slots are still filled, but only the first
    // miss is logged.
    if (slot == nullptr && complete) {
      Log::Error(std::string("GL: the context has no ") + name);
      complete = false;
    }
  };
#define SUNTAN_GL_LOAD(type, name) load(name, "gl" #name);
  SUNTAN_GL_FUNCTIONS(SUNTAN_GL_LOAD)
#undef SUNTAN_GL_LOAD
  return complete;
}

#endif

GLuint MakeTexture(const Api& gl, const GLint internalFormat, const int width, const int height,
                   const GLenum format, const GLenum type, const void* pixels) {
  GLuint name = 0;
  gl.GenTextures(1, &name);
  gl.BindTexture(GL_TEXTURE_2D, name);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With GL's default alignment of 4, a row of 3 bytes would be read as if padded to 4 and the
  // image would come out skewed. The default is put back after the upload for other code.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return name;
}

}  // namespace suntan::gl
