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
  hooks.desktop = [](suntan::Runtime& runtime, const suntan::AppOptions& options,
                     const std::vector<suntan::PointerEvent>& script,
                     const std::function<bool()>& afterFrame) {
    suntan::DesktopRunOptions run;
    run.frames = options.frames;
    run.script = script;
    if (options.dt) run.fixedStep = *options.dt;
    if (options.screenshot) run.screenshot = options.screenshot->string();
    return suntan::RunDesktop(runtime, run, afterFrame);
  };
#endif
  return suntan::RunSuntan({argv + 1, argv + argc}, hooks);
}
