#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/drivers/web/web_pointer.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/draw_list.h"

namespace suntan {

class Runtime;

// Replaces the page's loading bar with `text`, for a game that cannot go on.
void ShowFailureOnPage(const std::string& text);

// Plays a runtime in the page: a WebGL 2 context on the canvas, one runtime
// frame per animation frame, touch and mouse as the pointer, the canvas's
// drawing buffer kept at its size on the page times the device pixel ratio.
// While the page is hidden no frame runs and the time scale is 0; both come
// back when it is shown again.
class WebDriver {
 public:
  // `afterFrame` runs after every frame; answering false stops the game.
  WebDriver(Runtime& runtime, std::function<bool()> afterFrame, std::string canvas = "#canvas");
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // Creates the context and the renderer and listens to the page; false,
  // with the reason in the log, when the browser has no WebGL 2.
  bool Start();
  // Hands the frames to the browser's animation frames and returns at once.
  // The driver must stay alive while the page plays.
  void Run();
  // One animation frame; false once the game has stopped.
  bool RunFrame();

  void SetPageHidden(bool hidden);

  WebPointer& pointer() { return pointer_; }
  // What the last frame drew.
  const DrawList& drawList() const { return drawList_; }

 private:
  void ListenToThePage();
  void FitCanvas();
  void Stop();

  Runtime& runtime_;
  std::function<bool()> afterFrame_;
  std::string canvas_;
  int context_ = 0;
  GlRenderer renderer_;
  DrawList drawList_;
  WebPointer pointer_;
  Vec2 cssSize_{0};
  Vec2 pixelSize_{0};
  double lastTime_ = -1;
  float timeScaleWhileShown_ = 1;
  bool hidden_ = false;
  bool running_ = false;
  bool started_ = false;
};

}  // namespace suntan
