#include "platform/drivers/desktop/desktop_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <variant>

#include "platform/audio/mixer.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/png_writer.h"
#include "platform/render/scene_draw.h"
#include "platform/services/pause_requests.h"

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
  const DrawList& list() const { return list_; }

 private:
  Runtime& runtime_;
  GlRenderer& renderer_;
  DrawList list_;
};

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
    if (!mixer) return;
    // The game's own pause and the player's sound setting hold the mixer
    // too: coming back gives them what they had, not sound for everyone.
    if (paused_) {
      mixerWasPaused_ = mixer->paused();
      mixerWasMuted_ = mixer->muted();
      mixer->SetPaused(true);
      mixer->SetMuted(true);
    } else {
      mixer->SetPaused(mixerWasPaused_);
      mixer->SetMuted(mixerWasMuted_);
    }
  }

 private:
  Runtime& runtime_;
  bool paused_ = false;
  bool mixerWasPaused_ = false;
  bool mixerWasMuted_ = false;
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

}  // namespace

class DesktopDriver::Impl {
 public:
  Impl(Runtime& runtime, DesktopRunOptions options)
      : runtime_(runtime),
        options_(std::move(options)),
        drawer_(runtime, renderer_),
        background_(runtime),
        scripted_(runtime, options_.fixedStep) {}
  ~Impl() { runtime_.SetDrawHook(nullptr); }

  OpenResult Open() {
    WindowOptions windowOptions;
    windowOptions.visible = !options_.screenshot.has_value();
    if (!window_.Open(options_.width, options_.height, "Suntan", windowOptions)) {
      Log::Warning("no window: " + window_.error());
      return OpenResult::NoWindow;
    }
    if (!renderer_.Initialize(&DesktopWindow::GetProcAddress, window_.gles())) {
      Log::Error("the OpenGL renderer could not start");
      return OpenResult::Failed;
    }
    if (options_.screenshot) {
      renderer_.SetOffscreen(true);
      scripted_.SetScript(options_.script);
      return OpenResult::Opened;
    }
    if (options_.fixedStepWindow) {
      script_ = options_.script;
      std::stable_sort(
          script_.begin(), script_.end(),
          [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
      playSize_ = runtime_.screenSize();
    } else {
      runtime_.set_screenSize(Vec2(static_cast<float>(window_.framebuffer_width()),
                                   static_cast<float>(window_.framebuffer_height())));
    }
    window_.AttachRenderer(&renderer_);
    const int rate = runtime_.time().targetFrameRate();
    window_.SetTargetFrameRate(rate > 0 ? rate : 60);
    runtime_.SetDrawHook(
        [this] { drawer_.Draw(window_.framebuffer_width(), window_.framebuffer_height()); });
    OpenSound(runtime_);
    last_ = window_.time();
    return OpenResult::Opened;
  }

  // Returns false once the run is over; `status` is set then.
  bool RunFrame(int& status) {
    return options_.screenshot ? RunScreenshotFrame(status) : RunWindowFrame();
  }

 private:
  bool RunWindowFrame() {
    if (window_.ShouldClose() || (options_.frames && framesRun_ >= *options_.frames)) {
      runtime_.SetDrawHook(nullptr);
      return false;
    }
    ++framesRun_;
    window_.PollEvents();
    if (window_.TakeBackPress()) {
      if (PauseRequests* requests = runtime_.service<PauseRequests>()) requests->RequestBack();
    }
    if (options_.fixedStepWindow) return RunFixedStepFrame();
    background_.Follow(window_.in_foreground());
    runtime_.set_screenSize(Vec2(static_cast<float>(window_.framebuffer_width()),
                                 static_cast<float>(window_.framebuffer_height())));
    runtime_.SetPointer(SamplePointer(window_.pointer()));
    const double now = window_.time();
    // A stall (a dragged window, a breakpoint) must not turn into one huge step.
    const double step = std::clamp(now - last_, 0.0, 0.1);
    last_ = now;
    runtime_.Step(step);
    window_.SwapBuffers();
    return true;
  }

  // The window's frame as a headless one: see DesktopRunOptions::fixedStepWindow.
  bool RunFixedStepFrame() {
    const int64_t frame = runtime_.frame() + 1;
    PointerState mouse = window_.pointer();
    const float width = static_cast<float>(window_.framebuffer_width());
    const float height = static_cast<float>(window_.framebuffer_height());
    if (width > 0 && height > 0) mouse.position *= playSize_ / Vec2(width, height);
    PointerSample sample = SamplePointer(mouse);
    if (!script_.empty()) {
      sample = scriptedSample_;
      while (nextEvent_ < script_.size() && script_[nextEvent_].frame <= frame) {
        const PointerEvent& e = script_[nextEvent_++];
        sample.position = e.position;
        if (e.action == PointerAction::Down) sample.down = true;
        if (e.action == PointerAction::Up) sample.down = false;
      }
      scriptedSample_ = sample;
    }
    if (options_.pointerHook) options_.pointerHook(frame, sample);
    runtime_.SetPointer(sample);
    runtime_.Step(options_.fixedStep);
    window_.SwapBuffers();
    return true;
  }

  PointerSample SamplePointer(const PointerState& pointer) {
    sample_.position = pointer.position;
    if (releaseNext_) {
      sample_.down = false;  // the second half of a click quicker than a frame
      releaseNext_ = false;
    } else if (pointer.pressed && pointer.released && !pointer.held) {
      sample_.down = true;
      releaseNext_ = true;
    } else {
      sample_.down = pointer.held;
    }
    return sample_;
  }

  // Only the last frame is drawn unless asked otherwise: the picture does not
  // depend on earlier draws.
  bool RunScreenshotFrame(int& status) {
    const int64_t frames = std::max<int64_t>(options_.frames.value_or(1), 1);
    if (framesRun_ >= frames) {
      if (!written_) status = WriteScreenshot();
      written_ = true;
      return false;
    }
    const bool last = ++framesRun_ == frames;
    const int width = static_cast<int>(runtime_.screenSize().x);
    const int height = static_cast<int>(runtime_.screenSize().y);
    const bool draw = last || options_.drawEveryFrame;
    runtime_.SetDrawHook(draw ? std::function<void()>([=, this] { drawer_.Draw(width, height); })
                              : nullptr);
    scripted_.RunFrame();
    runtime_.SetDrawHook(nullptr);
    return true;
  }

  int WriteScreenshot() {
    std::string error;
    if (!WritePng(*options_.screenshot, renderer_.frame_width(), renderer_.frame_height(),
                  renderer_.ReadPixels(), error)) {
      Log::Error("could not write the screenshot " + *options_.screenshot + ": " + error);
      return kScreenshotNotWritten;
    }
    Log::Info("screenshot written: " + *options_.screenshot);
    if (options_.screenshotTexts && !WriteTexts(*options_.screenshotTexts)) {
      Log::Error("could not write the screenshot's texts " + *options_.screenshotTexts);
      return kScreenshotNotWritten;
    }
    return 0;
  }

  // Each text with its box, its colour and whether a picture drawn after it
  // (a menu's dimmed backdrop, a card) lies over its middle.
  bool WriteTexts(const std::string& path) const {
    const std::vector<UiDraw>& ui = drawer_.list().ui;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[";
    bool first = true;
    for (size_t i = 0; i < ui.size(); ++i) {
      const UiText* text = std::get_if<UiText>(&ui[i]);
      if (!text) continue;
      const ScreenRect& r = text->rect;
      out << (first ? "\n" : ",\n") << "{\"text\": " << JsonString(text->text) << ", \"rect\": ["
          << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "], \"color\": ["
          << text->color.r << ", " << text->color.g << ", " << text->color.b << ", "
          << text->color.a << "], \"covered\": " << (CoveredLater(ui, i) ? "true" : "false") << "}";
      first = false;
    }
    out << "\n]\n";
    return static_cast<bool>(out.flush());
  }

  static bool CoveredLater(const std::vector<UiDraw>& ui, const size_t index) {
    const ScreenRect& r = std::get<UiText>(ui[index]).rect;
    const float x = r.x + r.width / 2;
    const float y = r.y + r.height / 2;
    for (size_t j = index + 1; j < ui.size(); ++j) {
      const UiImage* image = std::get_if<UiImage>(&ui[j]);
      if (!image || image->color.a < 0.3f) continue;
      const ScreenRect& over = image->rect;
      if (x >= over.x && x <= over.x + over.width && y >= over.y && y <= over.y + over.height)
        return true;
    }
    return false;
  }

  static std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        quoted += '\\';
        quoted += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        quoted += escaped;
      } else {
        quoted += c;
      }
    }
    return quoted + "\"";
  }

  Runtime& runtime_;
  const DesktopRunOptions options_;
  DesktopWindow window_;
  GlRenderer renderer_;
  FrameDrawer drawer_;
  BackgroundPause background_;
  HeadlessDriver scripted_;
  int64_t framesRun_ = 0;
  double last_ = 0;
  bool releaseNext_ = false;
  bool written_ = false;
  PointerSample sample_;
  std::vector<PointerEvent> script_;
  size_t nextEvent_ = 0;
  PointerSample scriptedSample_;
  Vec2 playSize_{0};
};

DesktopDriver::DesktopDriver(Runtime& runtime, DesktopRunOptions options)
    : impl_(std::make_unique<Impl>(runtime, std::move(options))) {}

DesktopDriver::~DesktopDriver() = default;

DesktopDriver::OpenResult DesktopDriver::Open() {
  const OpenResult result = impl_->Open();
  if (result == OpenResult::Failed) {
    exitStatus_ = 1;
    impl_.reset();
  }
  return result;
}

bool DesktopDriver::RunFrame() {
  if (!impl_) return false;
  return impl_->RunFrame(exitStatus_);
}

}  // namespace suntan
