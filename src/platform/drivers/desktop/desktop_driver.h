#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/runtime.h"
#include "platform/drivers/desktop/gl_window.h"
#include "platform/drivers/driver.h"

namespace suntan {

struct DesktopRunOptions {
  int width = 540;  // window size in screen units
  int height = 960;
  // Stop after this many frames; none: play until the window is closed.
  std::optional<int64_t> frames;
  // Draw the last frame into this PNG: a hidden window, a fixed time step and
  // the scripted pointer, so the picture is the same every run.
  std::optional<std::string> screenshot;
  // Beside the screenshot: the texts of its frame, with their boxes and
  // colours, as a JSON list (for checks of what a player can read).
  std::optional<std::string> screenshotTexts;
  // With a screenshot: draw every frame, not the last one only. Slower; the
  // picture is the same, and this is how that is checked.
  bool drawEveryFrame = false;
  double fixedStep = 1.0 / 60.0;  // screenshots and scripted runs
  // A visible window that plays as the headless driver does, so that its
  // run can be replayed: the fixed step every frame, the runtime's screen
  // size kept (the mouse scaled into it), no pause in the background, and
  // the driver's script when it has one, else the mouse.
  bool fixedStepWindow = false;
  // Off: frames follow one another at once, with no wait for the frame
  // rate or the display's refresh, and the window is the size asked for
  // however small the screen (for measuring what a frame costs).
  bool paced = true;
  // Shown by a visible window with its first swap (see LoadingPicture);
  // none: the window's first picture is the first frame.
  std::optional<LoadingPicture> loadingPicture;
};

// The exit status when the screenshot file cannot be written.
inline constexpr int kScreenshotNotWritten = 5;

// Plays the runtime in a window with the OpenGL renderer: the left mouse
// button is the pointer, Esc asks the game to pause (PauseRequests), F12 saves
// a screenshot. With a screenshot asked for, it runs the scripted frames in a
// hidden window and writes the last one.
class DesktopDriver final : public Driver {
 public:
  DesktopDriver(Runtime& runtime, DesktopRunOptions options);
  ~DesktopDriver() override;

  // Unavailable when there is no display; Failed when the window opened but
  // the renderer could not start (exitStatus is then 1).
  StartResult Start() override;

  bool RunFrame() override;
  void DrawAhead() override;
  int exitStatus() const override { return exitStatus_; }

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  int exitStatus_ = 0;
};

}  // namespace suntan
