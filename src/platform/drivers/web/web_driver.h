#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/drivers/background_pause.h"
#include "platform/drivers/driver.h"
#include "platform/drivers/web/web_pointer.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/draw_list.h"

namespace suntan {

class Runtime;

// Replaces the page's loading bar with `text`, for a game that cannot go on.
void ShowFailureOnPage(const std::string& text);

// Calls `frame` once per animation frame of the page until it answers false,
// and returns at once: the browser runs the frames after main() has returned,
// so whatever `frame` uses must live on the heap for as long as the page.
// Frames stop while the page is hidden (see WebDriver::SetPageHidden).
void RunOnAnimationFrames(std::function<bool()> frame);

class WebDriver;

// What the page's tests read of the running game, through the page's
// suntan_read and suntan_texts: `read` gives the value of a "Type.field" as
// JSON (none: no such field), and the texts are those `driver` drew last.
// Both answer null until this is called.
using PageFieldReader = std::function<std::optional<std::string>(const char* field)>;
void AnswerThePage(const WebDriver& driver, PageFieldReader read);

// Asks the page for the content it fetches only after the first frame, now:
// the game needs it before it can draw one. The page fetches it once.
void AskThePageForLateContent();

// Plays a runtime in the page: a WebGL 2 context on the canvas, touch and
// mouse as the pointer, the canvas's drawing buffer kept at its size on the
// page times the device pixel ratio, sound through Web Audio and haptics
// through the browser's vibration, where it has them. While the page is
// hidden no frame runs, the time scale is 0 and the sound is paused; all come
// back when it is shown again.
class WebDriver final : public Driver {
 public:
  explicit WebDriver(Runtime& runtime, std::string canvas = "#canvas");
  ~WebDriver() override;
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // Creates the context, at the canvas's size; Unavailable when the browser
  // has no WebGL 2 (the reason in the log and on the page). The renderer and
  // the page's events follow in FinishStart, and the sound in OpenSound.
  StartResult Start() override;
  // Called once an animation frame after Start until it answers: the first
  // call sends the renderer's shader programs to the browser, and the calls
  // after it wait for them (where the browser compiles them on its own
  // threads, each call only asks) before the renderer is made and the page
  // is listened to. Started, or Failed when the renderer cannot start (the
  // reason in the log and on the page); none while it waits.
  std::optional<StartResult> FinishStart();
  // Opens the page's sound (the mixer plays silently until then): a stretch
  // of the main thread of its own, apart from the context's.
  void OpenSound();
  // One runtime frame with the time since the last one (at most 0.1 s), or
  // the fixed step when there is one; false once stopped.
  bool RunFrame() override;
  // Every frame steps `seconds` of game time, however long it took.
  void SetFixedStep(double seconds) { fixedStep_ = seconds; }
  // Whether the frames that follow are drawn; the game runs the same.
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  // Runs no more frames: the page's frames stop and the runtime draws nothing.
  void Stop();

  void SetPageHidden(bool hidden);

  WebPointer& pointer() { return pointer_; }
  // What the last frame drew.
  const DrawList& drawList() const { return drawList_; }
  // The drawing buffer's size in pixels.
  Vec2 pixelSize() const { return pixelSize_; }

 private:
  void ListenToThePage();
  void StopListening();
  void FitCanvas();
  StartResult Failure();

  Runtime& runtime_;
  std::string canvas_;
  int context_ = 0;
  GlRenderer renderer_;
  DrawList drawList_;
  WebPointer pointer_;
  BackgroundPause pause_;
  Vec2 cssSize_{0};
  Vec2 pixelSize_{0};
  double lastTime_ = -1;
  double fixedStep_ = 0;
  bool drawing_ = true;
  bool running_ = false;
  bool started_ = false;
  bool listening_ = false;
  bool parallelCompile_ = false;  // the context compiles shaders on threads of its own
  bool rendererStarted_ = false;
};

}  // namespace suntan
