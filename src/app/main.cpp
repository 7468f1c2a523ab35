#include "app/app.h"

#ifdef SUNTAN_WITH_DESKTOP
#include "platform/drivers/desktop/desktop_driver.h"
#endif

#ifdef SUNTAN_WITH_DESKTOP
static_assert(suntan::kScreenshotNotWritten == suntan::kExitScreenshotNotWritten);
#endif

int main(int argc, char** argv) {
  suntan::AppHooks hooks;
#ifdef SUNTAN_WITH_DESKTOP
  hooks.desktop = [](suntan::Session& session) -> std::unique_ptr<suntan::Driver> {
    const suntan::AppOptions& options = session.options();
    suntan::DesktopRunOptions run;
    run.frames = options.frames;
    run.script = session.script();
    if (options.dt) run.fixedStep = *options.dt;
    if (options.screenshot) run.screenshot = options.screenshot->string();
    // Played, replayed or recorded at the fixed step, so that the run can be replayed.
    run.fixedStepWindow = options.autoplay || options.recordFile || !run.script.empty();
    run.pointerHook = session.PointerHook();
    auto driver = std::make_unique<suntan::DesktopDriver>(session.runtime(), std::move(run));
    if (driver->Open() == suntan::DesktopDriver::OpenResult::NoWindow) return nullptr;
    return driver;
  };
#endif
  return suntan::RunSuntan({argv + 1, argv + argc}, hooks);
}
