// The state tracker and the still picture's framebuffer against a GL of
// our own that keeps the state it is told: no display needed.

#include "platform/gl/gl_state.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// What the fake GL holds, and how often it was told something.
struct FakeGl {
  std::set<GLenum> enabled;
  // These start as a fresh GL context does: depth test GL_LESS, depth and colour writes on,
  // counter-clockwise front faces.
  GLenum depthFunc = GL_LESS;
  bool depthWrite = true;
  bool colorWrite = true;
  GLenum frontFace = GL_CCW;
  GLint viewport[4] = {0, 0, 0, 0};
  GLint scissor[4] = {0, 0, 0, 0};
  GLuint drawFramebuffer = 0;
  GLuint readFramebuffer = 0;
  GLuint program = 0;
  GLenum activeUnit = GL_TEXTURE0;
  // Keyed by the enum, GL_TEXTURE0 + n, not by n. The bind target is dropped, and a unit nothing
  // was bound on reads as 0.
  std::map<GLenum, GLuint> textures;  // by unit
  std::set<GLuint> framebuffers;
  GLuint nextTexture = 1;
  GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
  int statusQuestions = 0;
  // Goes up for the stubbed functions as well as the recorded ones, so an unchanged count means
  // nothing at all reached GL.
  int calls = 0;
};

// The fakes are stored as plain function pointers, so they can capture nothing and have to find
// their state through this global.
FakeGl* fake = nullptr;

FakeGl& Told() {
  ++fake->calls;
  return *fake;
}

template <class F>
struct Ignore;
// Takes the signature apart from the pointer type, so one template fits each entry in the function
// list. R() gives zero or null, and is also valid when R is void.
template <class R, class... A>
struct Ignore<R (*)(A...)> {
  static R Call(A...) {
    ++fake->calls;
    return R();
  }
};

Api FakeApi() {
  Api api;
// First every function gets a counting stub, so that no pointer is left unset; the recorders below
// then replace some of them. This has to come first, or it would overwrite them.
#define SUNTAN_FAKE_IGNORE(type, name) api.name = &Ignore<type>::Call;
  SUNTAN_GL_FUNCTIONS(SUNTAN_FAKE_IGNORE)
#undef SUNTAN_FAKE_IGNORE
  api.Enable = [](GLenum cap) { Told().enabled.insert(cap); };
  api.Disable = [](GLenum cap) { Told().enabled.erase(cap); };
  api.DepthFunc = [](GLenum func) { Told().depthFunc = func; };
  api.DepthMask = [](GLboolean on) { Told().depthWrite = on == GL_TRUE; };
  // Red stands for all four channels.
  api.ColorMask = [](GLboolean r, GLboolean, GLboolean, GLboolean) {
    Told().colorWrite = r == GL_TRUE;
  };
  api.FrontFace = [](GLenum face) { Told().frontFace = face; };
  api.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
    ++fake->calls;
    const GLint v[4] = {x, y, w, h};
    std::copy(v, v + 4, fake->viewport);
  };
  api.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
    ++fake->calls;
    const GLint v[4] = {x, y, w, h};
    std::copy(v, v + 4, fake->scissor);
  };
  api.BindFramebuffer = [](GLenum target, GLuint framebuffer) {
    ++fake->calls;
    // Written as exclusions so that GL_FRAMEBUFFER, which is neither of the two, sets both
    // bindings, as in GL.
    if (target != GL_READ_FRAMEBUFFER) fake->drawFramebuffer = framebuffer;
    if (target != GL_DRAW_FRAMEBUFFER) fake->readFramebuffer = framebuffer;
  };
  // Names are given out lowest free first, as drivers reuse them.
  api.GenFramebuffers = [](GLsizei, GLuint* names) {
    ++fake->calls;
    // Starts at 1, since 0 is the default framebuffer. One name is made per call, whatever count
    // is asked for.
    GLuint name = 1;
    while (fake->framebuffers.count(name) != 0) ++name;
    fake->framebuffers.insert(name);
    *names = name;
  };
  api.DeleteFramebuffers = [](GLsizei, const GLuint* names) {
    ++fake->calls;
    fake->framebuffers.erase(*names);
    // As in GL, deleting a bound framebuffer puts the binding back to 0 without any bind call.
    if (fake->drawFramebuffer == *names) fake->drawFramebuffer = 0;
    if (fake->readFramebuffer == *names) fake->readFramebuffer = 0;
  };
  api.CheckFramebufferStatus = [](GLenum) {
    ++fake->calls;
    ++fake->statusQuestions;
    return fake->framebufferStatus;
  };
  // Unlike framebuffer names, texture names only count up and are not given out twice.
  api.GenTextures = [](GLsizei, GLuint* names) { *names = Told().nextTexture++; };
  api.UseProgram = [](GLuint program) { Told().program = program; };
  api.ActiveTexture = [](GLenum unit) { Told().activeUnit = unit; };
  api.BindTexture = [](GLenum, GLuint texture) { Told().textures[fake->activeUnit] = texture; };
  return api;
}

class StateTrackerTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so `fake` is still null while the tracker is
  // constructed: a GL call from its constructor would dereference null. The same holds for its
  // destructor, which runs after the pointer is cleared.
  StateTrackerTest() { fake = &gl_; }
  ~StateTrackerTest() override { fake = nullptr; }

  // Compares what GL ended up with, not which calls were made. The offset factor is left out
  // because the fake does not record it.
  void ExpectHolds(const PassState& s) {
    EXPECT_EQ(gl_.drawFramebuffer, s.framebuffer);
    EXPECT_EQ(gl_.readFramebuffer, s.framebuffer);
    EXPECT_EQ(std::vector<GLint>(gl_.viewport, gl_.viewport + 4),
              std::vector<GLint>(s.viewport.begin(), s.viewport.end()));
    EXPECT_EQ(gl_.colorWrite, s.colorWrite);
    EXPECT_EQ(gl_.enabled.count(GL_DEPTH_TEST) != 0, s.depthTest);
    EXPECT_EQ(gl_.depthWrite, s.depthWrite);
    EXPECT_EQ(gl_.depthFunc, s.depthFunc);
    EXPECT_EQ(gl_.enabled.count(GL_CULL_FACE) != 0, s.cull);
    EXPECT_EQ(gl_.frontFace, s.frontFace);
    EXPECT_EQ(gl_.enabled.count(GL_BLEND) != 0, s.blend);
    EXPECT_EQ(gl_.enabled.count(GL_POLYGON_OFFSET_FILL) != 0, s.polygonOffset);
    EXPECT_EQ(gl_.enabled.count(GL_SCISSOR_TEST) != 0, s.scissor);
  }

  FakeGl gl_;
  // Must stay declared before tracker_, which is initialised from it.
  Api api_ = FakeApi();
  StateTracker tracker_{api_};
};

TEST_F(StateTrackerTest, APassBeginsFromItsWholeStateWhateverThePassBeforeLeft) {
  PassState shadow;
  shadow.framebuffer = 7;
  shadow.viewport = {0, 0, 1024, 1024};
  shadow.colorWrite = false;
  shadow.depthTest = true;
  shadow.polygonOffset = true;
  shadow.offsetFactor = 1.5f;
  tracker_.Begin(shadow);
  ExpectHolds(shadow);
  // The pass changes what it draws under as it goes...
  tracker_.Blend(true);
  tracker_.Scissor(true);
  tracker_.DepthFunc(GL_LEQUAL);
  tracker_.DepthWrite(false);
  tracker_.Cull(true);
  tracker_.FrontFace(GL_CCW);
  // ...and none of it reaches the next.
  PassState scene;
  scene.viewport = {0, 0, 540, 960};
  scene.depthTest = true;
  scene.cull = true;
  tracker_.Begin(scene);
  ExpectHolds(scene);
  PassState ui = scene;
  ui.depthTest = false;
  ui.cull = false;
  ui.depthWrite = false;
  ui.blend = true;
  tracker_.Begin(ui);
  ExpectHolds(ui);
}

TEST_F(StateTrackerTest, OnlyWhatChangesIsSentUntilForgotten) {
  PassState scene;
  scene.viewport = {0, 0, 540, 960};
  tracker_.Begin(scene);
  tracker_.Program(4);
  // The count is compared with itself later, so the test does not depend on how many calls a first
  // Begin takes.
  const int sent = gl_.calls;
  tracker_.Begin(scene);
  tracker_.Program(4);
  tracker_.DepthFunc(GL_LESS);
  EXPECT_EQ(gl_.calls, sent) << "nothing changed";
  tracker_.DepthFunc(GL_LEQUAL);
  EXPECT_EQ(gl_.calls, sent + 1);

  // Someone else changes GL between frames: after Forget all is sent again.
  gl_.program = 0;
  gl_.depthFunc = GL_ALWAYS;
  // The tracker last sent program 4 while GL now holds 0. Without Forget, Program(4) would look
  // unchanged and be dropped.
  tracker_.Forget();
  tracker_.Begin(scene);
  tracker_.Program(4);
  ExpectHolds(scene);
  EXPECT_EQ(gl_.program, 4u);
}

TEST_F(StateTrackerTest, ATextureOnAnotherUnitLeavesTheMainUnitActiveForUploads) {
  tracker_.Texture(kShadowMapUnit, 11);
  tracker_.Texture(kGroundDepthUnit, 12);
  EXPECT_EQ(gl_.activeUnit, static_cast<GLenum>(GL_TEXTURE0 + kMainTextureUnit));
  EXPECT_EQ(gl_.textures[GL_TEXTURE0 + kShadowMapUnit], 11u);
  EXPECT_EQ(gl_.textures[GL_TEXTURE0 + kGroundDepthUnit], 12u);
  // An upload binds behind the tracker's back; the next draw's bind is
  // sent all the same.
  tracker_.Texture(kMainTextureUnit, 5);
  gl_.textures[GL_TEXTURE0] = 99;
  tracker_.Texture(kMainTextureUnit, 5);
  EXPECT_EQ(gl_.textures[GL_TEXTURE0], 5u);
}

TEST_F(StateTrackerTest, AFramebufferMadeUnderADeletedOnesNameIsBound) {
  GLuint first = 0;
  api_.GenFramebuffers(1, &first);
  tracker_.Framebuffer(first);
  tracker_.DeleteFramebuffer(first);
  EXPECT_EQ(first, 0u);
  GLuint second = 0;
  // The fake hands out name 1 again. GL's binding fell to 0 at the delete, so a tracker still
  // remembering 1 as bound would skip the bind below and leave drawing on the default framebuffer.
  api_.GenFramebuffers(1, &second);
  tracker_.Framebuffer(second);
  EXPECT_EQ(gl_.drawFramebuffer, second);
  EXPECT_EQ(gl_.readFramebuffer, second);
}

TEST_F(StateTrackerTest, AStillPictureThatCannotBeCompleteIsNotKept) {
  GroundPicture picture;
  gl_.framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
  EXPECT_FALSE(EnsureGroundPicture(tracker_, picture, 540, 960, false));
  EXPECT_EQ(picture.framebuffer, 0u);
  EXPECT_EQ(picture.color, 0u);
  // The failed framebuffer was deleted, not merely dropped from the picture.
  EXPECT_TRUE(gl_.framebuffers.empty());
  // Asked again at the same size, it is made and asked again, not taken
  // for good.
  EXPECT_FALSE(EnsureGroundPicture(tracker_, picture, 540, 960, false));
  EXPECT_EQ(gl_.statusQuestions, 2);
  gl_.framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
  EXPECT_TRUE(EnsureGroundPicture(tracker_, picture, 540, 960, false));
  EXPECT_NE(picture.framebuffer, 0u);
  EXPECT_EQ(gl_.drawFramebuffer, picture.framebuffer);
  // Kept at that size without asking; made afresh at another.
  EXPECT_TRUE(EnsureGroundPicture(tracker_, picture, 540, 960, false));
  EXPECT_EQ(gl_.statusQuestions, 3);
  // The sides are swapped, so the area is the same: width and height each have to be compared.
  EXPECT_TRUE(EnsureGroundPicture(tracker_, picture, 960, 540, false));
  EXPECT_EQ(gl_.statusQuestions, 4);
  // The old size's framebuffer was deleted when the new one was made.
  EXPECT_EQ(gl_.framebuffers.size(), 1u);
}

TEST_F(StateTrackerTest, OnOpenGlEsTheStillPicturesFramebufferIsNotAsked) {
  GroundPicture picture;
  // The status would say incomplete if asked, so success here can only come from not asking.
  gl_.framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
  EXPECT_TRUE(EnsureGroundPicture(tracker_, picture, 540, 960, true));
  EXPECT_EQ(gl_.statusQuestions, 0);
  EXPECT_NE(picture.framebuffer, 0u);
}

}  // namespace
}  // namespace suntan::gl
