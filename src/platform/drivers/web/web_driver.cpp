#include "platform/drivers/web/web_driver.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/web/web_audio_device.h"
#include "platform/render/scene_draw.h"
#include "platform/services/haptics.h"
#include "platform/services/pause_requests.h"

namespace suntan {
namespace {

// Phones report up to 4; beyond 2 the extra pixels cost more fill than they
// show on a small screen.
constexpr double kMostPixelRatio = 2;
// A stall (a slow frame, a debugger) must not turn into one huge step.
constexpr double kLongestStep = 0.1;

// The target coordinates are relative to the canvas the callback is registered on and count in CSS
// pixels; WebPointer::Sample turns them into drawing-buffer pixels later.
std::vector<WebTouch> Touches(const EmscriptenTouchEvent& event) {
  std::vector<WebTouch> touches;
  for (int i = 0; i < event.numTouches; ++i) {
    const EmscriptenTouchPoint& t = event.touches[i];
    touches.push_back({t.identifier,
                       Vec2(static_cast<float>(t.targetX), static_cast<float>(t.targetY)),
                       t.isChanged != 0});
  }
  return touches;
}

TouchPhase PhaseOf(const int eventType) {
  switch (eventType) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
      return TouchPhase::Start;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
      return TouchPhase::Move;
    default:
      return TouchPhase::End;
  }
}

EM_BOOL OnTouch(const int eventType, const EmscriptenTouchEvent* event, void* driver) {
  static_cast<WebDriver*>(driver)->pointer().Touch(PhaseOf(eventType), Touches(*event));
  return EM_TRUE;  // no scrolling, zooming or made-up mouse events
}

Vec2 MousePosition(const EmscriptenMouseEvent& event) {
  return Vec2(static_cast<float>(event.targetX), static_cast<float>(event.targetY));
}

EM_BOOL OnMouse(const int eventType, const EmscriptenMouseEvent* event, void* driver) {
  WebPointer& pointer = static_cast<WebDriver*>(driver)->pointer();
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    pointer.MouseMove(MousePosition(*event));
    // A move is not consumed, so the page still gets the browser's normal handling of it.
    return EM_FALSE;
  }
  // Only the main button is the pointer; the others stay with the browser.
  if (event->button != 0) return EM_FALSE;
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    pointer.MouseDown(MousePosition(*event));
  } else {
    // The release is heard on the window, where the event's coordinates are not relative to the
    // canvas, so none are passed and the pointer keeps its last position.
    pointer.MouseUp();
  }
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* driver) {
  static_cast<WebDriver*>(driver)->SetPageHidden(event->hidden != 0);
  return EM_FALSE;
}

void AnimationFrame(void* frame) {
  // A false answer from the frame function cancels the loop, so no further frames are asked for.
  if (!(*static_cast<std::function<bool()>*>(frame))()) emscripten_cancel_main_loop();
}

// clang-format off
// Names the page (web/index.html) gives or reads are quoted: the closure
// compiler renames every unquoted property of the script it compiles.
EM_JS(void, suntan_page_started, (), {
  if (Module["onGameStarted"]) Module["onGameStarted"]();
});

EM_JS(void, suntan_page_late_content_needed, (), {
  if (Module["onLateContentNeeded"]) Module["onLateContentNeeded"]();
});

EM_JS(void, suntan_page_failed, (const char* text), {
  if (Module["onGameFailed"]) Module["onGameFailed"](UTF8ToString(text));
});

// Browsers refuse to vibrate before the player's first gesture on the page,
// with a warning in the console each time; the autoplay never makes one.
EM_JS(void, suntan_vibrate, (int milliseconds), {
  if (!navigator.vibrate) return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  navigator.vibrate(milliseconds);
});
// clang-format on

class WebHaptics final : public Haptics {
 public:
  void Vibrate(const int milliseconds) override {
    if (milliseconds > 0) suntan_vibrate(milliseconds);
  }
};

// The page's sound when the browser has Web Audio; the session's silent
// device otherwise.
void OpenSound(Runtime& runtime) {
  Mixer* const mixer = runtime.service<Mixer>();
  if (!mixer) return;
  if (auto device = OpenWebAudioDevice()) {
    mixer->UseDevice(std::move(device));
  } else {
    Log::Info("Sound is off: this browser has no Web Audio");
  }
}

}  // namespace

void ShowFailureOnPage(const std::string& text) {
  suntan_page_failed(text.c_str());
}

void RunOnAnimationFrames(std::function<bool()> frame) {
  // Lives as long as the page: the browser may call it after main() returned.
  auto* const kept = new std::function<bool()>(std::move(frame));
  // A rate of 0 lets the browser pace the loop with requestAnimationFrame. Without the simulated
  // infinite loop this call returns normally and the caller's locals are destroyed, which is why
  // the function was moved to the heap.
  emscripten_set_main_loop_arg(AnimationFrame, kept, 0, /*simulate_infinite_loop=*/EM_FALSE);
}

WebDriver::WebDriver(Runtime& runtime, std::string canvas)
    : runtime_(runtime), canvas_(std::move(canvas)), pause_(runtime) {}

WebDriver::~WebDriver() {
  Stop();
  StopListening();
  renderer_.Shutdown();
  if (context_ != 0) emscripten_webgl_destroy_context(context_);
}

Driver::StartResult WebDriver::Start() {
  // The drawing buffer is made at its size with the context, not made again
  // for the first frame.
  FitCanvas();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_TRUE;
  // The renderer draws with WebGL 2's own calls; turning on every extension
  // the browser offers (the default) costs the start tens of milliseconds.
  attributes.enableExtensionsByDefault = EM_FALSE;
  context_ = emscripten_webgl_create_context(canvas_.c_str(), &attributes);
  if (context_ <= 0 ||
      emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
    context_ = 0;
    Log::Error("this browser has no WebGL 2");
    suntan_page_failed("Suntan needs WebGL 2, which this browser does not offer.");
    return StartResult::Unavailable;
  }
  parallelCompile_ =
      emscripten_webgl_enable_extension(context_, "KHR_parallel_shader_compile") == EM_TRUE;
  return StartResult::Started;
}

std::optional<Driver::StartResult> WebDriver::FinishStart() {
  if (running_) return StartResult::Started;
  if (!rendererStarted_) {
    rendererStarted_ = true;
    if (!renderer_.StartInitialize(nullptr, /*gles=*/true, parallelCompile_)) return Failure();
    return std::nullopt;
  }
  if (!renderer_.ProgramsBuilt()) return std::nullopt;
  if (!renderer_.FinishInitialize()) return Failure();
  ListenToThePage();
  runtime_.SetService<Haptics>(std::make_shared<WebHaptics>());
  running_ = true;
  runtime_.SetDrawHook([this] {
    if (!drawing_) return;
    BuildDrawList(runtime_, pixelSize_, drawList_);
    renderer_.Render(drawList_, static_cast<int>(pixelSize_.x), static_cast<int>(pixelSize_.y));
  });
  FitCanvas();
  return StartResult::Started;
}

Driver::StartResult WebDriver::Failure() {
  Log::Error("the WebGL renderer could not start");
  suntan_page_failed("The game could not start its graphics. Reload the page to try again.");
  return StartResult::Failed;
}

void WebDriver::OpenSound() {
  suntan::OpenSound(runtime_);
}

void WebDriver::ListenToThePage() {
  const char* const canvas = canvas_.c_str();
  emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
  // A button let go outside the canvas still ends the press.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
  listening_ = true;
}

// Each of the page's callbacks holds this driver: none may outlive it. A
// driver that only stopped keeps them, so that a touch on the finished game
// still neither scrolls nor zooms the page.
void WebDriver::StopListening() {
  if (!listening_) return;
  listening_ = false;
  const char* const canvas = canvas_.c_str();
  emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
}

void WebDriver::FitCanvas() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssWidth, &cssHeight);
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMostPixelRatio);
  // A canvas of 400 by 300 CSS pixels on a screen with ratio 3 gets a buffer of 800 by 600, as the
  // ratio is capped at 2. The lower bound of 1 covers a canvas that has no size on the page.
  const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
  cssSize_ = Vec2(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
  if (width != static_cast<int>(pixelSize_.x) || height != static_cast<int>(pixelSize_.y)) {
    // Setting a canvas's size clears it and replaces its buffer even when the numbers are the
    // same, so this is done only on a change.
    emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
    pixelSize_ = Vec2(static_cast<float>(width), static_cast<float>(height));
  }
  runtime_.set_screenSize(pixelSize_);
}

void AskThePageForLateContent() {
  suntan_page_late_content_needed();
}

bool WebDriver::RunFrame() {
  // While paused this answers true without stepping, since false would mean that the game has
  // stopped for good.
  if (!running_ || pause_.paused()) return running_;
  FitCanvas();
  // The sample is meant for the frame that Step is about to run, hence the number after the
  // current one.
  runtime_.SetPointer(PointerFor(runtime_.frame() + 1, pointer_.Sample(cssSize_, pixelSize_)));
  const double now = emscripten_get_now() / 1000;
  const int frameRate = runtime_.time().targetFrameRate();
  // A fixed step wins over the clock. Without one, a negative lastTime_ marks the first frame, or
  // the first after the page was hidden, and gives one frame at the target rate, or 1/60 s when no
  // rate is set. Otherwise the elapsed time is used: 0.02 s stays as it is, and a gap of 0.5 s
  // becomes 0.1 s.
  const double step = fixedStep_ > 0  ? fixedStep_
                      : lastTime_ < 0 ? 1.0 / (frameRate > 0 ? frameRate : 60)
                                      : std::clamp(now - lastTime_, 0.0, kLongestStep);
  lastTime_ = now;
  runtime_.Step(step);
  // The page hears of the start once per driver, and only after a first step has run to its end.
  if (!started_) {
    started_ = true;
    suntan_page_started();
  }
  return true;
}

void WebDriver::SetPageHidden(const bool hidden) {
  // The pause request and the main loop are touched only when Follow answers true, and before
  // Start or after Stop a change of visibility does nothing.
  if (!running_ || !pause_.Follow(!hidden)) return;
  if (hidden) {
    // The player comes back to the pause menu, not to a level running on.
    if (PauseRequests* requests = runtime_.service<PauseRequests>()) requests->RequestPause();
    emscripten_pause_main_loop();
    return;
  }
  lastTime_ = -1;  // the time away is not game time
  emscripten_resume_main_loop();
}

void WebDriver::Stop() {
  // A repeated call does nothing, so the destructor can call this after an explicit stop. RunFrame
  // answers false from here on.
  if (!running_) return;
  running_ = false;
  runtime_.SetDrawHook(nullptr);
}

}  // namespace suntan
