#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/draw_list.h"

namespace suntan {

// What a visible window shows with its first swap, as soon as it is open:
// before the renderer is built and the first scene is loaded, which take
// several times as long. Flat rectangles over a background, each in
// fractions of the window from its top left, drawn in order.
struct LoadingPicture {
  struct Rect {
    float x = 0, y = 0, width = 1, height = 1;
    Color color;
  };
  Color background{0.0f, 0.0f, 0.0f, 1.0f};
  std::vector<Rect> rects;
};

// Draws `picture` into the window's current context and swaps, with nothing
// but clears (no shader is built for it).
void ShowLoadingPicture(DesktopWindow& window, const LoadingPicture& picture);

// A window with the game's renderer started on its context. A hidden window
// draws off screen, at the size each frame asks for.
class GlWindow {
 public:
  enum class OpenResult { Opened, NoWindow, NoRenderer };

  // NoWindow: error() says why (no display, most often).
  // `loading`: shown by a visible window before the renderer starts.
  OpenResult Open(int width, int height, const WindowOptions& options,
                  const LoadingPicture* loading = nullptr);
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
