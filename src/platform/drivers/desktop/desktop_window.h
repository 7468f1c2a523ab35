#pragma once

#include <chrono>
#include <string>

#include "platform/core/math.h"
#include "platform/core/runtime.h"

struct GLFWwindow;

namespace suntan {

class GlRenderer;

struct WindowOptions {
  bool visible = true;  // false: a hidden window, for screenshots and tests
  bool gles = false;    // an OpenGL ES 3.0 context instead of OpenGL 3.3 core
  bool vsync = true;
  // A visible window too big for the screen's work area is shrunk to fit;
  // off for measurements that must draw the size asked for.
  bool fitToScreen = true;
};

// Settles what the window system reads from the environment, before any
// other thread runs (setenv is not safe beside them): the game takes no
// typed text, so the X input method gets an empty table of compose sequences
// instead of parsing the locale's (about 12 ms of glfwInit); a table the
// player names is kept.
void PrepareWindowSystem();

// A GLFW window with its GL context: the left mouse button is the primary
// pointer, Esc closes, F12 saves a screenshot of the attached renderer's
// frame as the next free "screenshot-NNNN.png" in the current folder.
class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Size in screen units (scaled on high-DPI monitors, shrunk to fit the
  // screen). False, with error() saying why, when no window can be made; for
  // example when there is no display.
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;
  bool Open(int width = kDefaultWidth, int height = kDefaultHeight,
            const std::string& title = "Suntan", const WindowOptions& options = {});
  void Close();
  bool is_open() const { return window_ != nullptr; }
  const std::string& error() const { return error_; }
  bool gles() const { return options_.gles; }
  // For programs that keep more than one window.
  void MakeContextCurrent();

  void PollEvents();
  bool ShouldClose() const;
  void RequestClose();
  // The left mouse button: pressed and released since the previous
  // PollEvents() (both, for a click quicker than a frame), held now, and the
  // cursor in framebuffer pixels from the bottom-left.
  const PointerState& pointer() const { return pointer_; }

  // 0 or less: as fast as vsync lets.
  void SetTargetFrameRate(int framesPerSecond);
  // Waits until a frame may start at the target rate: called before the
  // frame reads its input, so that the wait lies between frames, and a
  // frame's own time runs from its input to its swap. The first frame after
  // SetTargetFrameRate() does not wait.
  void WaitForFrameTurn();
  // Saves a screenshot first if F12 came in, then shows the frame.
  void SwapBuffers();
  void AttachRenderer(const GlRenderer* renderer) { renderer_ = renderer; }

  int framebuffer_width() const { return framebufferWidth_; }
  int framebuffer_height() const { return framebufferHeight_; }
  int window_width() const { return windowWidth_; }
  int window_height() const { return windowHeight_; }
  double time() const;  // seconds since Open()
  // False while another window has the focus or this one is minimised.
  bool in_foreground() const;
  // True once for each press of Esc since the last call: the player's "back".
  bool TakeBackPress();

  // The path written, or empty when nothing could be saved.
  std::string SaveScreenshot(const GlRenderer& renderer);

  // The GL entry point lookup of the current context, for GlRenderer::Initialize().
  static void* GetProcAddress(const char* name);

 private:
  static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  void UpdateSizes();
  Vec2 ToFramebuffer(double x, double y) const;

  GLFWwindow* window_ = nullptr;
  WindowOptions options_;
  std::string error_;
  const GlRenderer* renderer_ = nullptr;
  PointerState pointer_;
  bool buttonDown_ = false;
  bool pressedSincePoll_ = false;
  bool releasedSincePoll_ = false;
  bool screenshotRequested_ = false;
  bool backPressed_ = false;
  int screenshotCounter_ = 0;
  int framebufferWidth_ = 0;
  int framebufferHeight_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  int targetFrameRate_ = 60;
  int refreshRate_ = 0;
  std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace suntan
