#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/drivers/pointer_event.h"

namespace suntan {

// Called before each frame with the frame's number and the pointer the frame
// is about to get, which it may change: a player that decides frame by frame
// (the autoplay), a recorder of what the frame is given.
using PointerHook = std::function<void(int64_t, PointerSample&)>;

// Steps a script of pointer events frame by frame. The pointer it gives holds
// between events, and several events in one frame leave it as the last one
// says, so a down and an up in the same frame still end up.
class ScriptedPointer {
 public:
  void SetScript(std::vector<PointerEvent> events);
  bool empty() const { return events_.empty(); }
  // The pointer of `frame` (1-based), after every event up to it.
  PointerSample Advance(int64_t frame);

 private:
  std::vector<PointerEvent> events_;
  size_t next_ = 0;
  PointerSample sample_;
};

// Runs a runtime one frame at a time: feeds the frame its pointer and time
// step, steps the runtime and shows what it drew. Whoever owns the game sets
// the driver up (script, pointer hook), calls Start once, then calls RunFrame
// from its own loop (a browser's animation callback, a window's loop, a test)
// and does its between-frame work after each call.
class Driver {
 public:
  enum class StartResult {
    Started,
    Unavailable,  // nothing to play in (no display, no WebGL): another driver may
    Failed,       // it opened but cannot play; RunFrame runs nothing, exitStatus says why
  };

  virtual ~Driver() = default;

  // Opens what the driver plays through: a window or a canvas, its renderer
  // and its sound. Drivers with nothing to open are started as they are.
  virtual StartResult Start() { return StartResult::Started; }
  // False once there is nothing more to run: the window was closed, the
  // frames asked for have run, or the driver failed (see exitStatus).
  virtual bool RunFrame() = 0;
  // Once the first scene is built, before the first frame: draws it once
  // where nothing shows it, so that what a first draw builds (shader
  // variants, the GPU's copies of meshes and textures) is not built in the
  // first frame the player sees. Drivers that draw nothing do nothing.
  virtual void DrawAhead() {}
  // 0 unless the driver failed at what it was asked to do.
  virtual int exitStatus() const { return 0; }

  // The pointer events to play in place of the player's own pointer; none:
  // the player's (the headless driver has none and leaves the pointer up).
  void SetScript(std::vector<PointerEvent> events) { script_.SetScript(std::move(events)); }
  void SetPointerHook(PointerHook hook) { pointerHook_ = std::move(hook); }

 protected:
  bool scripted() const { return !script_.empty(); }
  // The pointer `frame` gets, given the player's: the script's when there is
  // one, then whatever the hook makes of it.
  PointerSample PointerFor(int64_t frame, const PointerSample& player);

 private:
  ScriptedPointer script_;
  PointerHook pointerHook_;
};

// Seconds of CPU time the calling thread has used, where the platform keeps
// them, else of the monotonic clock (a browser page runs on one thread).
double ThreadCpuSeconds();

}  // namespace suntan
