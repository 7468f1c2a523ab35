#include "platform/drivers/desktop/desktop_driver.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

#include "platform/audio/mixer.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/background_pause.h"
#include "platform/drivers/desktop/gl_window.h"
#include "platform/drivers/desktop/openal_audio_device.h"
#include "platform/drivers/screen_texts.h"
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
  void DrawAhead(int width, int height) {
    BuildDrawList(runtime_, Vec2(static_cast<float>(width), static_cast<float>(height)), list_);
    renderer_.DrawAhead(list_, width, height);
  }
  const DrawList& list() const { return list_; }

 private:
  Runtime& runtime_;
  GlRenderer& renderer_;
  DrawList list_;
};

// What opening the sound card came to: a device, or why there is none.
struct SoundCard {
  std::unique_ptr<AudioDevice> device;
  std::string why;
};

// A visible window plays through the sound card when the machine has one.
// Opening it loads and probes the sound system (about 10 ms), so a worker
// does it while the first frames are drawn; they play silent, and the mixer
// starts its looping sounds again on the card once it is there.
std::future<SoundCard> OpenSoundCard() {
  // The async policy forces a real thread; the default could defer the work until get() and stall
  // a frame.
  return std::async(std::launch::async, [] {
    SoundCard card;
    card.device = OpenSystemAudioDevice(card.why);
    return card;
  });
}

}  // namespace

class DesktopDriver::Impl {
 public:
  Impl(DesktopDriver& owner, Runtime& runtime, DesktopRunOptions options)
      : owner_(owner),
        runtime_(runtime),
        options_(std::move(options)),
        drawer_(runtime, gl_.renderer()),
        background_(runtime) {}
  // The hook captures this, so the runtime must let go of it before the members are destroyed.
  ~Impl() { runtime_.SetDrawHook(nullptr); }

  StartResult Start() {
    WindowOptions windowOptions;
    windowOptions.visible = !options_.screenshot.has_value();
    windowOptions.vsync = options_.paced;
    windowOptions.fitToScreen = options_.paced;
    const LoadingPicture* loading = options_.loadingPicture ? &*options_.loadingPicture : nullptr;
    switch (gl_.Open(options_.width, options_.height, windowOptions, loading)) {
      case GlWindow::OpenResult::NoWindow:
        Log::Warning("no window: " + gl_.error());
        return StartResult::Unavailable;
      case GlWindow::OpenResult::NoRenderer:
        Log::Error("the OpenGL renderer could not start");
        return StartResult::Failed;
      case GlWindow::OpenResult::Opened:
        break;
    }
    // A screenshot of a frame of a camera move (--draw-every-frame) shows
    // it as the window does.
    gl_.renderer().SetMovingShot(true);
    if (options_.screenshot) return StartResult::Started;
    if (options_.fixedStepWindow) {
      playSize_ = runtime_.screenSize();
    } else {
      runtime_.set_screenSize(Vec2(static_cast<float>(window_.framebuffer_width()),
                                   static_cast<float>(window_.framebuffer_height())));
    }
    window_.AttachRenderer(&gl_.renderer());
    const int rate = runtime_.time().targetFrameRate();
    window_.SetTargetFrameRate(!options_.paced ? 0 : rate > 0 ? rate : 60);
    runtime_.SetDrawHook(
        [this] { drawer_.Draw(window_.framebuffer_width(), window_.framebuffer_height()); });
    if (runtime_.service<Mixer>()) soundCard_ = OpenSoundCard();
    last_ = window_.time();
    return StartResult::Started;
  }

  // A screenshot draws its last frame only: nothing is ahead of it.
  void DrawAhead() {
    if (!options_.screenshot)
      drawer_.DrawAhead(window_.framebuffer_width(), window_.framebuffer_height());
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
    window_.WaitForFrameTurn();
    TakeSoundCard();
    window_.PollEvents();
    if (window_.TakeBackPress()) {
      if (PauseRequests* requests = runtime_.service<PauseRequests>()) requests->RequestBack();
    }
    if (options_.fixedStepWindow) return RunFixedStepFrame();
    background_.Follow(window_.in_foreground());
    runtime_.set_screenSize(Vec2(static_cast<float>(window_.framebuffer_width()),
                                 static_cast<float>(window_.framebuffer_height())));
    runtime_.SetPointer(owner_.PointerFor(runtime_.frame() + 1, SamplePointer(window_.pointer())));
    const double now = window_.time();
    // A stall (a dragged window, a breakpoint) must not turn into one huge step.
    const double step = std::clamp(now - last_, 0.0, 0.1);
    last_ = now;
    runtime_.Step(step);
    window_.SwapBuffers();
    return true;
  }

  // Polls with a zero wait, so a slow card never holds up a frame. get() leaves the future
  // invalid, which makes later calls return at once.
  void TakeSoundCard() {
    if (!soundCard_.valid() ||
        soundCard_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return;
    SoundCard card = soundCard_.get();
    Mixer* const mixer = runtime_.service<Mixer>();
    if (card.device && mixer) {
      mixer->UseDevice(std::move(card.device));
    } else if (!card.device) {
      Log::Info("Sound is off: " + card.why);
    }
  }

  // The window's frame as a headless one: see DesktopRunOptions::fixedStepWindow.
  bool RunFixedStepFrame() {
    // The step about to run has this number, so a scripted pointer has to be asked for it and not
    // for the frame just finished.
    const int64_t frame = runtime_.frame() + 1;
    PointerState mouse = window_.pointer();
    const float width = static_cast<float>(window_.framebuffer_width());
    const float height = static_cast<float>(window_.framebuffer_height());
    // With a play size of 540 by 960 and a framebuffer of 1080 by 1920, a mouse at 400, 600
    // becomes 200, 300. The check avoids dividing by an empty framebuffer.
    if (width > 0 && height > 0) mouse.position *= playSize_ / Vec2(width, height);
    runtime_.SetPointer(owner_.PointerFor(frame, SamplePointer(mouse)));
    runtime_.Step(options_.fixedStep);
    window_.SwapBuffers();
    return true;
  }

  // Turns the window's press and release flags into one down state per frame. A click that starts
  // and ends between two frames would look like no click at all, so it is reported down in this
  // frame and up in the next.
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
    // No frame count, or one below 1, still plays a single frame, as there must be a picture to
    // save.
    const int64_t frames = std::max<int64_t>(options_.frames.value_or(1), 1);
    // With 3 frames, calls one to three step the game and the fourth writes the file and ends the
    // run. Written once even if called again.
    if (framesRun_ >= frames) {
      if (!written_) status = WriteScreenshot();
      written_ = true;
      return false;
    }
    const bool last = ++framesRun_ == frames;
    const int width = static_cast<int>(runtime_.screenSize().x);
    const int height = static_cast<int>(runtime_.screenSize().y);
    const bool draw = last || options_.drawEveryFrame;
    // Width and height are copied into the hook because they are locals of this call.
    runtime_.SetDrawHook(draw ? std::function<void()>([=, this] { drawer_.Draw(width, height); })
                              : nullptr);
    // As the headless driver plays it: the same frames, so the same picture.
    scriptedSample_ = owner_.PointerFor(runtime_.frame() + 1, scriptedSample_);
    runtime_.SetPointer(scriptedSample_);
    runtime_.Step(options_.fixedStep);
    runtime_.SetDrawHook(nullptr);
    return true;
  }

  // Writes the picture first and the optional text list second; either failure logs its own
  // message and gives the same exit status.
  int WriteScreenshot() {
    std::string error;
    if (!WritePng(*options_.screenshot, gl_.renderer().frame_width(), gl_.renderer().frame_height(),
                  gl_.renderer().ReadPixels(), error)) {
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

  bool WriteTexts(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ScreenTextsJson(drawer_.list().ui) << "\n";
    return static_cast<bool>(out.flush());
  }

  DesktopDriver& owner_;
  Runtime& runtime_;
  const DesktopRunOptions options_;
  GlWindow gl_;
  // Refers into gl_, so it must stay declared after it; the drawer below takes gl_'s renderer and
  // needs the same order.
  DesktopWindow& window_ = gl_.window();
  FrameDrawer drawer_;
  BackgroundPause background_;
  int64_t framesRun_ = 0;
  double last_ = 0;
  bool releaseNext_ = false;
  bool written_ = false;
  PointerSample sample_;
  PointerSample scriptedSample_;
  Vec2 playSize_{0};
  // A future from std::async waits in its destructor, so closing during the probe blocks until the
  // worker is done.
  std::future<SoundCard> soundCard_;
};

DesktopDriver::DesktopDriver(Runtime& runtime, DesktopRunOptions options)
    : impl_(std::make_unique<Impl>(*this, runtime, std::move(options))) {}

DesktopDriver::~DesktopDriver() = default;

Driver::StartResult DesktopDriver::Start() {
  const StartResult result = impl_->Start();
  if (result == StartResult::Failed) {
    exitStatus_ = 1;
    // Dropping the implementation makes a later RunFrame return false.
    impl_.reset();
  }
  return result;
}

void DesktopDriver::DrawAhead() {
  if (impl_) impl_->DrawAhead();
}

bool DesktopDriver::RunFrame() {
  if (!impl_) return false;
  return impl_->RunFrame(exitStatus_);
}

}  // namespace suntan
