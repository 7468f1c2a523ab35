#include <cmath>

#include "app/app.h"
#include "platform/core/allocator.h"

#ifdef SUNTAN_WITH_DESKTOP
#include "platform/drivers/desktop/desktop_driver.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/drivers/desktop/gl_window.h"

static_assert(suntan::kScreenshotNotWritten == suntan::kExitScreenshotNotWritten);

namespace {

suntan::Color Hex(const unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
          1.0f};
}

// The beach of the page's title picture, in its colours: the sky, the sun,
// the sea and the sand, while the game loads.
suntan::LoadingPicture Beach() {
  suntan::LoadingPicture beach;
  beach.background = Hex(0x3bb8d6);
  // The sun as a stack of bars, rounder than a square.
  constexpr float kSunX = 0.5f, kSunY = 0.2f, kSunRadius = 0.075f, kAspect = 540.0f / 960.0f;
  constexpr int kBars = 21;
  for (int i = 0; i < kBars; ++i) {
    const float y = -1.0f + (2.0f * static_cast<float>(i) + 1.0f) / kBars;
    const float half = std::sqrt(1.0f - y * y) * kSunRadius;
    beach.rects.push_back({kSunX - half, kSunY + (y - 1.0f / kBars) * kSunRadius * kAspect,
                           2 * half, 2.0f / kBars * kSunRadius * kAspect, Hex(0xffd23f)});
  }
  beach.rects.push_back({0.0f, 0.44f, 1.0f, 0.2f, Hex(0x2a93b5)});
  beach.rects.push_back({0.0f, 0.46f, 1.0f, 0.006f, Hex(0xbfeaf5)});
  beach.rects.push_back({0.0f, 0.535f, 1.0f, 0.005f, Hex(0x9ad9ea)});
  beach.rects.push_back({0.0f, 0.61f, 1.0f, 0.39f, Hex(0xf2d38b)});
  return beach;
}

}  // namespace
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
    if (options.dt) run.fixedStep = *options.dt;
    if (options.screenshot) run.screenshot = options.screenshot->string();
    if (options.screenshotTexts) run.screenshotTexts = options.screenshotTexts->string();
    run.drawEveryFrame = options.drawEveryFrame;
    // Played, replayed or recorded at the fixed step, so that the run can be replayed.
    run.fixedStepWindow = options.autoplay || options.recordFile || !session.script().empty();
    run.loadingPicture = Beach();
    return std::make_unique<suntan::DesktopDriver>(session.runtime(), std::move(run));
  };
  hooks.renderPicture = suntan::HiddenWindowPictures();
#endif
  return suntan::RunSuntan({argv + 1, argv + argc}, hooks);
}
