#include "platform/drivers/desktop/desktop_window.h"

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/log.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/png_writer.h"

namespace suntan {
namespace {

std::string LastGlfwError() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description != nullptr ? description : "unknown GLFW error";
}

void HintContext(const WindowOptions& options, const bool useEgl) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API,
                 useEgl ? GLFW_EGL_CONTEXT_API : GLFW_NATIVE_CONTEXT_API);
  if (options.gles) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
}

// Shrinks a size that does not fit the primary monitor's work area, keeping
// its proportions (a tall portrait window on a short landscape screen).
void FitToScreen(int& width, int& height) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return;
  int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
  glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
  float scaleX = 1.0f, scaleY = 1.0f;
  glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
  if (areaWidth <= 0 || areaHeight <= 0) return;
  // Leave room for the title bar.
  const float fit =
      std::min({1.0f, areaWidth * 0.95f / (width * scaleX), areaHeight * 0.9f / (height * scaleY)});
  width = std::max(1, static_cast<int>(width * fit));
  height = std::max(1, static_cast<int>(height * fit));
}

#if defined(__SANITIZE_ADDRESS__)
#define SUNTAN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUNTAN_LEAK_CHECKED 1
#endif
#endif

// Under the leak checker: the GL driver's libraries, which GLFW loads and
// unloads again when it is torn down, stay loaded to the end, so that what
// they leak is reported under their names (and matched by the suppressions
// for the driver's own leaks) rather than as frames of an unknown module.
void KeepLoadedLibraries() {
#ifdef SUNTAN_LEAK_CHECKED
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

// GLFW is set up once for all windows and torn down with the last one.
int openWindows = 0;

bool AcquireGlfw() {
  if (openWindows == 0 && glfwInit() != GLFW_TRUE) return false;
  ++openWindows;
  return true;
}

void ReleaseGlfw() {
  if (--openWindows == 0) glfwTerminate();
}

int RefreshRate() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  return mode != nullptr ? mode->refreshRate : 0;
}

}  // namespace

void PrepareWindowSystem() {
  setenv("XCOMPOSEFILE", "/dev/null", 0);
}

DesktopWindow::~DesktopWindow() {
  Close();
}

bool DesktopWindow::Open(int width, int height, const std::string& title,
                         const WindowOptions& options) {
  Close();
  options_ = options;
  error_.clear();
  if (!AcquireGlfw()) {
    error_ = "no window system: " + LastGlfwError();
    return false;
  }
  if (options.visible && options.fitToScreen) FitToScreen(width, height);
  // EGL first: it opens the context sooner than GLX, which sorts through
  // every framebuffer configuration of the screen (about 35 ms of start-up on
  // a software renderer); GLX where the machine has no EGL.
  HintContext(options, true);
  window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (window_ == nullptr) {
    HintContext(options, false);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  }
  if (window_ == nullptr) {
    error_ = std::string("no ") + (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
             " window: " + LastGlfwError();
    ReleaseGlfw();
    return false;
  }
  glfwSetWindowUserPointer(window_, this);
  glfwSetMouseButtonCallback(window_, &DesktopWindow::OnMouseButton);
  glfwSetKeyCallback(window_, &DesktopWindow::OnKey);
  glfwMakeContextCurrent(window_);
  KeepLoadedLibraries();
  glfwSwapInterval(options.vsync && options.visible ? 1 : 0);
  refreshRate_ = RefreshRate();
  UpdateSizes();
  nextFrame_ = std::chrono::steady_clock::now();
  glfwSetTime(0.0);
  return true;
}

void DesktopWindow::Close() {
  if (window_ == nullptr) return;
  if (glfwGetCurrentContext() == window_) glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(window_);
  window_ = nullptr;
  ReleaseGlfw();
  pointer_ = {};
  buttonDown_ = pressedSincePoll_ = releasedSincePoll_ = screenshotRequested_ = backPressed_ =
      false;
}

void DesktopWindow::MakeContextCurrent() {
  if (window_ != nullptr) glfwMakeContextCurrent(window_);
}

void DesktopWindow::OnMouseButton(GLFWwindow* window, const int button, const int action,
                                  int /*mods*/) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(window));
  if (action == GLFW_PRESS) {
    self->buttonDown_ = true;
    self->pressedSincePoll_ = true;
  } else if (action == GLFW_RELEASE) {
    self->buttonDown_ = false;
    self->releasedSincePoll_ = true;
  }
}

void DesktopWindow::OnKey(GLFWwindow* window, const int key, int /*scancode*/, const int action,
                          int /*mods*/) {
  if (action != GLFW_PRESS) return;
  auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(window));
  // Esc pauses the game, as a phone's back gesture would; closing the window quits.
  if (key == GLFW_KEY_ESCAPE) self->backPressed_ = true;
  if (key == GLFW_KEY_F12) self->screenshotRequested_ = true;
}

bool DesktopWindow::TakeBackPress() {
  const bool pressed = backPressed_;
  backPressed_ = false;
  return pressed;
}

void DesktopWindow::UpdateSizes() {
  glfwGetFramebufferSize(window_, &framebufferWidth_, &framebufferHeight_);
  glfwGetWindowSize(window_, &windowWidth_, &windowHeight_);
}

Vec2 DesktopWindow::ToFramebuffer(const double x, const double y) const {
  // The cursor comes in window units from the top-left; the framebuffer may
  // have more pixels than the window has units.
  const double sx = windowWidth_ > 0 ? static_cast<double>(framebufferWidth_) / windowWidth_ : 1.0;
  const double sy =
      windowHeight_ > 0 ? static_cast<double>(framebufferHeight_) / windowHeight_ : 1.0;
  return {static_cast<float>(x * sx), static_cast<float>((windowHeight_ - y) * sy)};
}

void DesktopWindow::PollEvents() {
  if (window_ == nullptr) return;
  pressedSincePoll_ = releasedSincePoll_ = false;
  glfwPollEvents();
  UpdateSizes();
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  pointer_.pressed = pressedSincePoll_;
  pointer_.released = releasedSincePoll_;
  pointer_.held = buttonDown_;
  pointer_.position = ToFramebuffer(x, y);
}

bool DesktopWindow::ShouldClose() const {
  return window_ == nullptr || glfwWindowShouldClose(window_) == GLFW_TRUE;
}

void DesktopWindow::RequestClose() {
  if (window_ != nullptr) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void DesktopWindow::SetTargetFrameRate(const int framesPerSecond) {
  targetFrameRate_ = framesPerSecond;
  nextFrame_ = std::chrono::steady_clock::now();
}

void DesktopWindow::WaitForFrameTurn() {
  using Clock = std::chrono::steady_clock;
  // Vsync alone keeps the pace when the display is no faster than asked.
  const bool vsyncPaces = options_.vsync && options_.visible && refreshRate_ > 0 &&
                          refreshRate_ <= targetFrameRate_ + 1;
  if (targetFrameRate_ <= 0 || vsyncPaces) return;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / targetFrameRate_));
  const auto now = Clock::now();
  if (nextFrame_ < now - period) nextFrame_ = now;  // far behind (a stall): start counting afresh
  if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
  nextFrame_ += period;
}

void DesktopWindow::SwapBuffers() {
  if (window_ == nullptr) return;
  if (screenshotRequested_ && renderer_ != nullptr) {
    const std::string path = SaveScreenshot(*renderer_);
    if (!path.empty()) Log::Info("Screenshot saved to " + path);
  }
  screenshotRequested_ = false;
  glfwSwapBuffers(window_);
}

double DesktopWindow::time() const {
  return window_ != nullptr ? glfwGetTime() : 0.0;
}

std::string DesktopWindow::SaveScreenshot(const GlRenderer& renderer) {
  const std::vector<uint8_t> pixels = renderer.ReadPixels();
  if (pixels.empty()) return {};
  std::string path;
  do {
    char name[64];
    std::snprintf(name, sizeof(name), "screenshot-%04d.png", ++screenshotCounter_);
    path = name;
  } while (std::filesystem::exists(path));
  std::string error;
  if (!WritePng(path, renderer.frame_width(), renderer.frame_height(), pixels, error)) {
    Log::Error("Could not write the screenshot " + path + ": " + error);
    return {};
  }
  return path;
}

void* DesktopWindow::GetProcAddress(const char* name) {
  return reinterpret_cast<void*>(glfwGetProcAddress(name));
}

bool DesktopWindow::in_foreground() const {
  if (!window_) return false;
  return glfwGetWindowAttrib(window_, GLFW_FOCUSED) &&
         !glfwGetWindowAttrib(window_, GLFW_ICONIFIED);
}

}  // namespace suntan
