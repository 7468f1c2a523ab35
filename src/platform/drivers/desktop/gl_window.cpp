/*
 * Opens a window and starts the renderer on its context, optionally showing a picture made of
 * scissored clears in between, before the renderer exists to draw one. On top of that it hands out
 * a function that renders draw lists into PNG files through one hidden window. The window and the
 * outcome of opening it are state shared by all copies of that function, and opening waits for the
 * first call.
 */
#include "platform/drivers/desktop/gl_window.h"

#include <cmath>
#include <memory>

#include "platform/core/log.h"

#include "platform/gl/png_writer.h"

namespace suntan {

void ShowLoadingPicture(DesktopWindow& window, const LoadingPicture& picture) {
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  using Scissor = void (*)(int, int, int, int);
  using Toggle = void (*)(unsigned);
  // Looked up by hand, since this runs before the renderer is initialised; the window's context
  // must be current.
  const auto clearColor =
      reinterpret_cast<ClearColor>(DesktopWindow::GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<Clear>(DesktopWindow::GetProcAddress("glClear"));
  const auto scissor = reinterpret_cast<Scissor>(DesktopWindow::GetProcAddress("glScissor"));
  const auto enable = reinterpret_cast<Toggle>(DesktopWindow::GetProcAddress("glEnable"));
  const auto disable = reinterpret_cast<Toggle>(DesktopWindow::GetProcAddress("glDisable"));
  if (!clearColor || !clear || !scissor || !enable || !disable) return;
  constexpr unsigned kColor = 0x4000;
  constexpr unsigned kScissorTest = 0x0C11;
  const Color& back = picture.background;
  clearColor(back.r, back.g, back.b, back.a);
  clear(kColor);
  const float width = static_cast<float>(window.framebuffer_width());
  const float height = static_cast<float>(window.framebuffer_height());
  enable(kScissorTest);
  for (const LoadingPicture::Rect& rect : picture.rects) {
    // Edges are rounded rather than sizes, so that neighbours do not drift apart by a pixel.
    const int x0 = static_cast<int>(std::lround(rect.x * width));
    const int x1 = static_cast<int>(std::lround((rect.x + rect.width) * width));
    // GL counts rows from the bottom.
    const int y0 = static_cast<int>(std::lround((1.0f - rect.y - rect.height) * height));
    // With y 0.1 and height 0.2 in 960 rows, y0 is 672 and y1 is 864.
    const int y1 = static_cast<int>(std::lround((1.0f - rect.y) * height));
    // GL rejects a negative scissor size and keeps the previous box, which the clear would then
    // paint over.
    if (x1 <= x0 || y1 <= y0) continue;
    scissor(x0, y0, x1 - x0, y1 - y0);
    clearColor(rect.color.r, rect.color.g, rect.color.b, rect.color.a);
    clear(kColor);
  }
  // Left on, the last rectangle would go on clipping later clears and draws.
  disable(kScissorTest);
  window.SwapBuffers();
  Log::Info("window: loading picture shown");
}

GlWindow::OpenResult GlWindow::Open(const int width, const int height, const WindowOptions& options,
                                    const LoadingPicture* loading) {
  if (!window_.Open(width, height, "Suntan", options)) return OpenResult::NoWindow;
  if (loading != nullptr && options.visible) ShowLoadingPicture(window_, *loading);
  if (!renderer_.Initialize(&DesktopWindow::GetProcAddress, window_.gles()))
    return OpenResult::NoRenderer;
  if (!options.visible) renderer_.SetOffscreen(true);
  return OpenResult::Opened;
}

namespace {

struct PictureWindow {
  GlWindow gl;
  bool ready = false;
  std::string problem;

  bool Open() {
    // A failure is kept like a success: later calls return false with the same problem and do not
    // try again.
    if (ready || !problem.empty()) return ready;
    WindowOptions options;
    options.visible = false;
    switch (gl.Open(64, 64, options)) {
      case GlWindow::OpenResult::NoWindow:
        problem = "no window: " + gl.error();
        break;
      case GlWindow::OpenResult::NoRenderer:
        problem = "the GL context falls short";
        break;
      case GlWindow::OpenResult::Opened:
        ready = true;
        break;
    }
    return ready;
  }
};

}  // namespace

PictureDrawer HiddenWindowPictures() {
  // Shared because std::function needs a copyable callable and a DesktopWindow cannot be copied.
  auto pictures = std::make_shared<PictureWindow>();
  return [pictures](const DrawList& list, const int size, const std::string& path,
                    std::string& error) {
    if (!pictures->Open()) {
      error = pictures->problem;
      return false;
    }
    // Another window's context may have become current since the last picture.
    pictures->gl.window().MakeContextCurrent();
    pictures->gl.renderer().Render(list, size, size);
    return WritePng(path, size, size, pictures->gl.renderer().ReadPixels(), error);
  };
}

}  // namespace suntan
