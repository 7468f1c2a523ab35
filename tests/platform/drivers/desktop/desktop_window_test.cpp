/*
 * Tries DesktopWindow on a real display: size, pointer, context and screenshots. The fixture skips
 * a test when DISPLAY is unset; otherwise the test body opens window_, which the fixture owns.
 * Tests that draw create a GlRenderer after opening the window, because it needs a current context
 * to load its functions. The GLX test changes the process environment and the screenshot test the
 * working directory, and both put it back.
 */
#include "platform/drivers/desktop/desktop_window.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/gl/gl_renderer.h"

namespace suntan {
namespace {

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEchoToStderr(false);
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set";
  }

  void OpenOrSkip(const WindowOptions& options) {
    if (!window_.Open(270, 480, "desktop test", options)) {
      GTEST_SKIP() << "No window: " << window_.error();
    }
  }

  // Outlives the renderers local to a test body, so the window is still there when they are
  // destroyed.
  DesktopWindow window_;
};

TEST_F(Desktop, OpensAtTheAskedSizeAndClosesOnRequest) {
  OpenOrSkip({.visible = false});
  window_.PollEvents();
  EXPECT_EQ(window_.window_width(), 270);
  EXPECT_EQ(window_.window_height(), 480);
  EXPECT_GE(window_.framebuffer_width(), 270);
  EXPECT_GE(window_.framebuffer_height(), 480);
  EXPECT_FALSE(window_.pointer().pressed || window_.pointer().held || window_.pointer().released);
  EXPECT_NE(DesktopWindow::GetProcAddress("glClear"), nullptr);
  EXPECT_FALSE(window_.ShouldClose());
  window_.RequestClose();
  EXPECT_TRUE(window_.ShouldClose());
  window_.Close();
  EXPECT_FALSE(window_.is_open());
  EXPECT_TRUE(window_.ShouldClose());
}

TEST_F(Desktop, PointerPositionIsInFramebufferPixelsFromTheBottomLeft) {
  OpenOrSkip({.visible = true, .vsync = false});
  // Reaching into GLFW to place the cursor, as a user would by moving it.
  GLFWwindow* native = glfwGetCurrentContext();
  ASSERT_NE(native, nullptr);
  // GLFW counts from the top left of the content area and ignores this call for a window without
  // input focus, hence the visible window.
  glfwSetCursorPos(native, 30, 100);
  window_.PollEvents();
  const float scale = static_cast<float>(window_.framebuffer_height()) /
                      static_cast<float>(window_.window_height());
  EXPECT_NEAR(window_.pointer().position.x, 30 * scale, 1);
  // The y axis is flipped before scaling: with a framebuffer 960 high over a window of 480 the
  // scale is 2, so (30, 100) becomes (60, 760).
  EXPECT_NEAR(window_.pointer().position.y, (window_.window_height() - 100) * scale, 1);
}

// Clears the window to green through a renderer and reads it back.
void ExpectItDraws() {
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Initialize(&DesktopWindow::GetProcAddress, false));
  // What a hidden window's own framebuffer holds is not defined, so the pixels are read from an
  // offscreen target.
  renderer.SetOffscreen(true);
  DrawList list;
  list.camera.clearColor = Color(0, 1, 0, 1);
  renderer.Render(list, 4, 4);
  const std::vector<uint8_t> pixels = renderer.ReadPixels();
  ASSERT_EQ(pixels.size(), 4u * 4u * 4u);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 255);
}

// EGL first, since it opens sooner.
TEST_F(Desktop, OpensItsContextThroughEgl) {
  OpenOrSkip({.visible = false});
  EXPECT_EQ(glfwGetWindowAttrib(glfwGetCurrentContext(), GLFW_CONTEXT_CREATION_API),
            GLFW_EGL_CONTEXT_API);
  ExpectItDraws();
}

// A machine whose EGL has no driver (here libglvnd is pointed at no vendor)
// still gets its window, through GLX, and draws.
TEST_F(Desktop, OpensThroughGlxWhereEglHasNoDriver) {
  // EGL reads its vendors once a process; under the leak checker the library
  // stays loaded after a window closes.
  if (dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD) != nullptr)
    GTEST_SKIP() << "EGL is loaded in this process already: run this test alone";
  // Set before Open, because EGL reads it on loading; removed before the assertion, which leaves
  // the test on failure.
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
  const bool opened = window_.Open(270, 480, "desktop test", {.visible = false});
  unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  ASSERT_TRUE(opened) << window_.error();
  EXPECT_EQ(glfwGetWindowAttrib(glfwGetCurrentContext(), GLFW_CONTEXT_CREATION_API),
            GLFW_NATIVE_CONTEXT_API);
  ExpectItDraws();
}

TEST_F(Desktop, ScreenshotsTakeTheNextFreeNumber) {
  OpenOrSkip({.visible = false});
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Initialize(&DesktopWindow::GetProcAddress, false));
  renderer.SetOffscreen(true);
  renderer.Render(DrawList{}, 32, 32);

  const auto folder = std::filesystem::temp_directory_path() / "suntan-desktop-test";
  // A screenshot left by an aborted run would take a number and shift the expected names.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // Only the name matters, as the content is no PNG. The temporary stream closes the file at the
  // end of this statement.
  std::ofstream("screenshot-0001.png") << "taken";
  const std::string first = window_.SaveScreenshot(renderer);
  const std::string second = window_.SaveScreenshot(renderer);
  std::filesystem::current_path(previous);

  EXPECT_EQ(first, "screenshot-0002.png");
  EXPECT_EQ(second, "screenshot-0003.png");
  EXPECT_GT(std::filesystem::file_size(folder / "screenshot-0002.png"), 8u);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace suntan
