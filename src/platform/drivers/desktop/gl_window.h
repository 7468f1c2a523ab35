#pragma once

#include <functional>
#include <string>

#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/draw_list.h"

namespace suntan {

// A window with the game's renderer started on its context. A hidden window
// draws off screen, at the size each frame asks for.
class GlWindow {
 public:
  enum class OpenResult { Opened, NoWindow, NoRenderer };

  // NoWindow: error() says why (no display, most often).
  OpenResult Open(int width, int height, const WindowOptions& options);
  const std::string& error() const { return window_.error(); }

  DesktopWindow& window() { return window_; }
  GlRenderer& renderer() { return renderer_; }

 private:
  DesktopWindow window_;
  GlRenderer renderer_;
};

// Draws `list` into a `size` x `size` PNG at `path`; false with `error`.
using PictureDrawer = std::function<bool(const DrawList& list, int size, const std::string& path,
                                         std::string& error)>;

// A picture drawer on a hidden window, opened on the first picture and kept
// for the rest: the reference bake draws many pictures in one run.
PictureDrawer HiddenWindowPictures();

}  // namespace suntan
