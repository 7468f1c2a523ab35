/*
 * Opens a window and then starts the renderer on its GL context, in that order because the
 * renderer looks up its entry points through the current context. The picture drawer keeps one
 * hidden window, opened at the first picture and reused for later ones.
 */
#include "platform/drivers/desktop/gl_window.h"

#include <memory>

#include "platform/gl/png_writer.h"

namespace suntan {

GlWindow::OpenResult GlWindow::Open(const int width, const int height,
                                    const WindowOptions& options) {
  if (!window_.Open(width, height, "Suntan", options)) return OpenResult::NoWindow;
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
    // Either outcome is remembered: after a failure, later calls return false at once, with the
    // same problem and no new attempt.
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
  // std::function needs a copyable callable, so copies of the drawer share one window, which lives
  // until the last copy is gone.
  auto pictures = std::make_shared<PictureWindow>();
  return [pictures](const DrawList& list, const int size, const std::string& path,
                    std::string& error) {
    if (!pictures->Open()) {
      error = pictures->problem;
      return false;
    }
    pictures->gl.window().MakeContextCurrent();
    pictures->gl.renderer().Render(list, size, size);
    return WritePng(path, size, size, pictures->gl.renderer().ReadPixels(), error);
  };
}

}  // namespace suntan
