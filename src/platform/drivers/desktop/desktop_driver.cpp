#include "platform/drivers/desktop/desktop_driver.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/mixer.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/png_writer.h"
#include "platform/render/scene_draw.h"

namespace suntan {
namespace {

// Draws the runtime's frame at step 8 of the frame loop.
class FrameDrawer {
 public:
  FrameDrawer(Runtime& runtime, GlRenderer& renderer) : runtime_(runtime), renderer_(renderer) {}

  void Draw(int width, int height) {
    BuildDrawList(runtime_, Vec2(static_cast<float>(width), static_cast<float>(height)), list_);
    renderer_.Render(list_, width, height);
  }

 private:
  Runtime& runtime_;
  GlRenderer& renderer_;
  DrawList list_;
};

int RunScreenshot(Runtime& runtime, const DesktopRunOptions& options,
                  const std::function<bool()>& afterFrame, GlRenderer& renderer) {
  renderer.SetOffscreen(true);
  const int width = static_cast<int>(runtime.screenSize().x);
  const int height = static_cast<int>(runtime.screenSize().y);
  FrameDrawer drawer(runtime, renderer);
  const int64_t frames = std::max<int64_t>(options.frames.value_or(1), 1);
  HeadlessDriver driver(runtime, options.fixedStep);
  driver.SetScript(options.script);
  bool stopped = false;
  // Only the last frame is drawn: the picture does not depend on earlier draws.
  for (int64_t i = 0; i < frames && !stopped; ++i) {
    const bool last = i + 1 == frames;
    runtime.SetDrawHook(last ? std::function<void()>([&] { drawer.Draw(width, height); })
                             : nullptr);
    driver.RunFrame();
    stopped = !afterFrame();
  }
  runtime.SetDrawHook(nullptr);
  std::string error;
  if (!WritePng(*options.screenshot, renderer.frame_width(), renderer.frame_height(),
                renderer.ReadPixels(), error)) {
    Log::Error("could not write the screenshot " + *options.screenshot + ": " + error);
    return kScreenshotNotWritten;
  }
  Log::Info("screenshot written: " + *options.screenshot);
  return 0;
}

// A window in the background pauses the game and its sound, as a phone does
// with a hidden page; the time scale it had comes back with the focus.
class BackgroundPause {
 public:
  explicit BackgroundPause(Runtime& runtime) : runtime_(runtime) {}

  void Follow(bool foreground) {
    if (foreground == !paused_) return;
    paused_ = !foreground;
    Mixer* const mixer = runtime_.service<Mixer>();
    if (paused_) {
      savedScale_ = runtime_.time().timeScale();
      runtime_.time().set_timeScale(0);
    } else {
      runtime_.time().set_timeScale(savedScale_);
    }
    if (mixer) {
      mixer->SetPaused(paused_);
      mixer->SetMuted(paused_);
    }
  }

 private:
  Runtime& runtime_;
  bool paused_ = false;
  float savedScale_ = 1;
};

// A visible window plays through the sound card when the machine has one.
void OpenSound(Runtime& runtime) {
  Mixer* const mixer = runtime.service<Mixer>();
  if (!mixer) return;
  std::string why;
  if (auto device = OpenSystemAudioDevice(why)) {
    mixer->UseDevice(std::move(device));
  } else {
    Log::Info("Sound is off: " + why);
  }
}

int RunWindow(Runtime& runtime, const DesktopRunOptions& options,
              const std::function<bool()>& afterFrame, DesktopWindow& window,
              GlRenderer& renderer) {
  window.AttachRenderer(&renderer);
  window.SetTargetFrameRate(runtime.time().targetFrameRate() > 0 ? runtime.time().targetFrameRate()
                                                                 : 60);
  FrameDrawer drawer(runtime, renderer);
  runtime.SetDrawHook(
      [&] { drawer.Draw(window.framebuffer_width(), window.framebuffer_height()); });
  OpenSound(runtime);
  BackgroundPause background(runtime);
  double last = window.time();
  bool releaseNext = false;
  PointerSample sample;
  for (int64_t frame = 0; !window.ShouldClose(); ++frame) {
    if (options.frames && frame >= *options.frames) break;
    window.PollEvents();
    background.Follow(window.in_foreground());
    runtime.set_screenSize(Vec2(static_cast<float>(window.framebuffer_width()),
                                static_cast<float>(window.framebuffer_height())));
    const PointerState& pointer = window.pointer();
    sample.position = pointer.position;
    if (releaseNext) {
      sample.down = false;  // the second half of a click quicker than a frame
      releaseNext = false;
    } else if (pointer.pressed && pointer.released && !pointer.held) {
      sample.down = true;
      releaseNext = true;
    } else {
      sample.down = pointer.held;
    }
    runtime.SetPointer(sample);
    const double now = window.time();
    // A stall (a dragged window, a breakpoint) must not turn into one huge step.
    const double step = std::clamp(now - last, 0.0, 0.1);
    last = now;
    runtime.Step(step);
    window.SwapBuffers();
    if (!afterFrame()) break;
  }
  runtime.SetDrawHook(nullptr);
  return 0;
}

}  // namespace

std::optional<int> RunDesktop(Runtime& runtime, const DesktopRunOptions& options,
                              const std::function<bool()>& afterFrame) {
  DesktopWindow window;
  WindowOptions windowOptions;
  windowOptions.visible = !options.screenshot.has_value();
  if (!window.Open(options.width, options.height, "Suntan", windowOptions)) {
    Log::Warning("no window: " + window.error());
    return std::nullopt;
  }
  GlRenderer renderer;
  if (!renderer.Initialize(&DesktopWindow::GetProcAddress, window.gles())) {
    Log::Error("the OpenGL renderer could not start");
    return 1;
  }
  if (!options.screenshot) {
    runtime.set_screenSize(Vec2(static_cast<float>(window.framebuffer_width()),
                                static_cast<float>(window.framebuffer_height())));
  }
  return options.screenshot ? RunScreenshot(runtime, options, afterFrame, renderer)
                            : RunWindow(runtime, options, afterFrame, window, renderer);
}

}  // namespace suntan
