#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/gl/gl_api.h"

namespace suntan::gl {

constexpr GLint kMainTextureUnit = 0;

// A box of the framebuffer in pixels: x, y, width, height.
using PixelRect = std::array<GLint, 4>;

// The whole state a pass draws under. A pass starts from one of these, so
// whatever the pass before it left set cannot reach into it; what a field
// does not name takes the value here.
struct PassState {
  GLuint framebuffer = 0;
  PixelRect viewport{0, 0, 0, 0};
  bool colorWrite = true;
  bool depthTest = false;
  bool depthWrite = true;
  GLenum depthFunc = GL_LESS;
  bool cull = false;  // back faces
  GLenum frontFace = GL_CW;
  bool blend = false;  // straight alpha over what is there
  bool polygonOffset = false;
  float offsetFactor = 0.0f;
  float offsetUnits = 0.0f;
  bool scissor = false;
};

// Every GL state change of the passes goes through here. What GL was last
// told is kept, and a setting that would not change it is not sent; after
// `Forget` (a frame's start, or GL used by someone else) every setting is
// sent again. Textures and vertex arrays are bound every time they are asked
// for: the texture and mesh caches bind them behind the passes' backs while
// they upload, into the active unit, which is why a texture bound on another
// unit leaves the main one active again.
class StateTracker {
 public:
  explicit StateTracker(const Api& gl) : gl_(&gl) {}

  const Api& gl() const { return *gl_; }
  void Forget();

  // Sets every field of `state`.
  void Begin(const PassState& state);

  void Framebuffer(GLuint framebuffer);  // drawn into and read from
  void DrawFramebuffer(GLuint framebuffer);
  void ReadFramebuffer(GLuint framebuffer);
  void Viewport(const PixelRect& rect);
  void ColorWrite(bool on);
  void DepthTest(bool on);
  void DepthWrite(bool on);
  void DepthFunc(GLenum func);
  void Cull(bool on);
  void FrontFace(GLenum face);
  void Blend(bool on);
  void PolygonOffset(bool on, float factor, float units);
  void Scissor(bool on);
  void ScissorBox(const PixelRect& rect);
  void ClearColor(const Color& color);
  void Program(GLuint program);
  void Texture(GLint unit, GLuint texture);
  void VertexArray(GLuint vertexArray);
  // Deletes `framebuffer` (and zeroes it); where it was bound, GL binds none.
  void DeleteFramebuffer(GLuint& framebuffer);

 private:
  template <class T>
  struct Known {
    T value{};
    bool known = false;
    // True when `to` differs from what GL was last told.
    bool Change(const T& to) {
      if (known && value == to) return false;
      value = to;
      known = true;
      return true;
    }
  };

  void Capability(Known<bool>& cached, GLenum capability, bool on);

  const Api* gl_;
  Known<GLuint> drawFramebuffer_, readFramebuffer_;
  Known<PixelRect> viewport_, scissorBox_;
  Known<bool> colorWrite_, depthTest_, depthWrite_, cull_, blend_, polygonOffsetOn_, scissor_;
  Known<GLenum> depthFunc_, frontFace_;
  Known<std::array<float, 2>> polygonOffset_;
  Known<std::array<float, 4>> clearColor_;
  Known<GLuint> program_;
  Known<GLint> activeUnit_;
  bool cullBackSent_ = false;
  bool blendFuncSent_ = false;
};

}  // namespace suntan::gl
