/*
 * Starts the program: sets up the allocator, fills in the hooks that a desktop build can offer,
 * and passes the arguments after the program's name to RunSuntan, whose result is the exit status.
 * Without the desktop build the hooks stay as AppHooks makes them.
 */
#include "app/app.h"
#include "platform/core/allocator.h"

#ifdef SUNTAN_WITH_DESKTOP
#include "platform/drivers/desktop/desktop_driver.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/drivers/desktop/gl_window.h"

// The driver and the app each have a constant for this status; if they drift apart the build stops
// here.
static_assert(suntan::kScreenshotNotWritten == suntan::kExitScreenshotNotWritten);
#endif

int main(int argc, char** argv) {
  suntan::SetUpAllocator();
  suntan::AppHooks hooks;
#ifdef SUNTAN_WITH_DESKTOP
  suntan::PrepareWindowSystem();
  hooks.desktop = [](suntan::Session& session) -> std::unique_ptr<suntan::Driver> {
    const suntan::AppOptions& options = session.options();
    suntan::DesktopRunOptions run;
    run.frames = options.frames;
    // An option that was not given leaves the default of DesktopRunOptions in place.
    if (options.dt) run.fixedStep = *options.dt;
    if (options.screenshot) run.screenshot = options.screenshot->string();
    if (options.screenshotTexts) run.screenshotTexts = options.screenshotTexts->string();
    run.drawEveryFrame = options.drawEveryFrame;
    // Played, replayed or recorded at the fixed step, so that the run can be replayed.
    run.fixedStepWindow = options.autoplay || options.recordFile || !session.script().empty();
    return std::make_unique<suntan::DesktopDriver>(session.runtime(), std::move(run));
  };
  hooks.renderPicture = suntan::HiddenWindowPictures();
#endif
  return suntan::RunSuntan({argv + 1, argv + argc}, hooks);
}
