#include "app/app.h"
#include "platform/core/allocator.h"

#ifdef SUNTAN_WITH_DESKTOP
#include "platform/drivers/desktop/desktop_driver.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/png_writer.h"
#endif

#ifdef SUNTAN_WITH_DESKTOP
static_assert(suntan::kScreenshotNotWritten == suntan::kExitScreenshotNotWritten);

namespace {

// A hidden window and its renderer, opened on the first picture and kept for
// the rest: the reference bake draws many pictures in one run.
struct PictureWindow {
  suntan::DesktopWindow window;
  suntan::GlRenderer renderer;
  bool ready = false;
  std::string problem;

  bool Open() {
    if (ready || !problem.empty()) return ready;
    suntan::WindowOptions options;
    options.visible = false;
    if (!window.Open(64, 64, "Suntan", options)) {
      problem = "no window: " + window.error();
    } else if (!renderer.Initialize(&suntan::DesktopWindow::GetProcAddress, window.gles())) {
      problem = "the GL context falls short";
    } else {
      renderer.SetOffscreen(true);
      ready = true;
    }
    return ready;
  }
};

}  // namespace
#endif

int main(int argc, char** argv) {
  suntan::SetUpAllocator();
  suntan::AppHooks hooks;
#ifdef SUNTAN_WITH_DESKTOP
  hooks.desktop = [](suntan::Session& session) -> std::unique_ptr<suntan::Driver> {
    const suntan::AppOptions& options = session.options();
    suntan::DesktopRunOptions run;
    run.frames = options.frames;
    run.script = session.script();
    if (options.dt) run.fixedStep = *options.dt;
    if (options.screenshot) run.screenshot = options.screenshot->string();
    if (options.screenshotTexts) run.screenshotTexts = options.screenshotTexts->string();
    run.drawEveryFrame = options.drawEveryFrame;
    // Played, replayed or recorded at the fixed step, so that the run can be replayed.
    run.fixedStepWindow = options.autoplay || options.recordFile || !run.script.empty();
    run.pointerHook = session.PointerHook();
    auto driver = std::make_unique<suntan::DesktopDriver>(session.runtime(), std::move(run));
    if (driver->Open() == suntan::DesktopDriver::OpenResult::NoWindow) return nullptr;
    return driver;
  };
  auto pictures = std::make_shared<PictureWindow>();
  hooks.renderPicture = [pictures](const suntan::DrawList& list, int size, const std::string& path,
                                   std::string& error) {
    if (!pictures->Open()) {
      error = pictures->problem;
      return false;
    }
    pictures->window.MakeContextCurrent();
    pictures->renderer.Render(list, size, size);
    return suntan::WritePng(path, size, size, pictures->renderer.ReadPixels(), error);
  };
#endif
  return suntan::RunSuntan({argv + 1, argv + argc}, hooks);
}
