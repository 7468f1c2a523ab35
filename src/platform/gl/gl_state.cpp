/*
 * Compares a wanted GL setting with the last one sent, through Known::Change, and calls GL only
 * when they differ. Begin lays down a full PassState, and single setters then adjust it. Change
 * records the new value before GL hears of it, so a true answer has to be followed by the matching
 * GL call, or the record and GL drift apart.
 */
#include "platform/gl/gl_state.h"

namespace suntan::gl {

// Assigning a fresh tracker also clears cullBackSent_ and blendFuncSent_, so the cull face and
// blend function go out again when next needed.
void StateTracker::Forget() {
  *this = StateTracker(*gl_);
}

void StateTracker::Begin(const PassState& state) {
  Framebuffer(state.framebuffer);
  Viewport(state.viewport);
  ColorWrite(state.colorWrite);
  DepthTest(state.depthTest);
  DepthWrite(state.depthWrite);
  DepthFunc(state.depthFunc);
  Cull(state.cull);
  FrontFace(state.frontFace);
  Blend(state.blend);
  PolygonOffset(state.polygonOffset, state.offsetFactor, state.offsetUnits);
  Scissor(state.scissor);
}

void StateTracker::Framebuffer(const GLuint framebuffer) {
  // Both Change calls run before the test. Joined directly by &&, the second would be skipped when
  // the draw binding already matched, leaving a differing read binding unnoticed.
  const bool draw = drawFramebuffer_.Change(framebuffer);
  const bool read = readFramebuffer_.Change(framebuffer);
  if (draw && read) {
    gl_->BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  } else if (draw) {
    gl_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  } else if (read) {
    gl_->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  }
}

void StateTracker::DrawFramebuffer(const GLuint framebuffer) {
  if (drawFramebuffer_.Change(framebuffer)) gl_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

void StateTracker::ReadFramebuffer(const GLuint framebuffer) {
  if (readFramebuffer_.Change(framebuffer)) gl_->BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
}

void StateTracker::Viewport(const PixelRect& rect) {
  if (viewport_.Change(rect)) gl_->Viewport(rect[0], rect[1], rect[2], rect[3]);
}

void StateTracker::ColorWrite(const bool on) {
  const GLboolean b = on ? GL_TRUE : GL_FALSE;
  if (colorWrite_.Change(on)) gl_->ColorMask(b, b, b, b);
}

void StateTracker::Capability(Known<bool>& cached, const GLenum capability, const bool on) {
  if (!cached.Change(on)) return;
  if (on) {
    gl_->Enable(capability);
  } else {
    gl_->Disable(capability);
  }
}

void StateTracker::DepthTest(const bool on) {
  Capability(depthTest_, GL_DEPTH_TEST, on);
}

void StateTracker::DepthWrite(const bool on) {
  if (depthWrite_.Change(on)) gl_->DepthMask(on ? GL_TRUE : GL_FALSE);
}

void StateTracker::DepthFunc(const GLenum func) {
  if (depthFunc_.Change(func)) gl_->DepthFunc(func);
}

void StateTracker::Cull(const bool on) {
  // GL_BACK is the one face culled here, so a flag is enough, and nothing is sent until culling is
  // first wanted.
  if (on && !cullBackSent_) {
    gl_->CullFace(GL_BACK);
    cullBackSent_ = true;
  }
  Capability(cull_, GL_CULL_FACE, on);
}

void StateTracker::FrontFace(const GLenum face) {
  if (frontFace_.Change(face)) gl_->FrontFace(face);
}

void StateTracker::Blend(const bool on) {
  if (on && !blendFuncSent_) {
    // Alpha uses GL_ONE for its source so that coverage adds up: 0.5 drawn over an opaque 1.0
    // gives 0.5 + 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blendFuncSent_ = true;
  }
  Capability(blend_, GL_BLEND, on);
}

void StateTracker::PolygonOffset(const bool on, const float factor, const float units) {
  // When off, factor and units are ignored and the record keeps the pair GL still holds.
  if (on && polygonOffset_.Change({factor, units})) gl_->PolygonOffset(factor, units);
  Capability(polygonOffsetOn_, GL_POLYGON_OFFSET_FILL, on);
}

void StateTracker::Scissor(const bool on) {
  Capability(scissor_, GL_SCISSOR_TEST, on);
}

// Sets the box without turning the test on; Begin leaves the box alone, so a pass that scissors
// must set its own.
void StateTracker::ScissorBox(const PixelRect& rect) {
  if (scissorBox_.Change(rect)) gl_->Scissor(rect[0], rect[1], rect[2], rect[3]);
}

void StateTracker::ClearColor(const Color& color) {
  if (clearColor_.Change({color.r, color.g, color.b, color.a}))
    gl_->ClearColor(color.r, color.g, color.b, color.a);
}

void StateTracker::Program(const GLuint program) {
  if (program_.Change(program)) gl_->UseProgram(program);
}

void StateTracker::Texture(const GLint unit, const GLuint texture) {
  if (activeUnit_.Change(unit)) gl_->ActiveTexture(GL_TEXTURE0 + unit);
  gl_->BindTexture(GL_TEXTURE_2D, texture);
  if (activeUnit_.Change(kMainTextureUnit)) gl_->ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
}

void StateTracker::VertexArray(const GLuint vertexArray) {
  gl_->BindVertexArray(vertexArray);
}

void StateTracker::DeleteFramebuffer(GLuint& framebuffer) {
  if (framebuffer == 0) return;
  gl_->DeleteFramebuffers(1, &framebuffer);
  // GL falls back to framebuffer 0 where a deleted one was bound. The record must follow, since GL
  // may reuse the name and binding the new framebuffer would then be skipped.
  for (Known<GLuint>* bound : {&drawFramebuffer_, &readFramebuffer_}) {
    if (bound->known && bound->value == framebuffer) bound->value = 0;
  }
  framebuffer = 0;
}

}  // namespace suntan::gl
