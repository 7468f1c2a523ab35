#pragma once

namespace suntan {

// Runs a runtime one frame at a time: feeds the frame its pointer and time
// step, steps the runtime and shows what it drew. Whoever owns the game calls
// RunFrame from its own loop (a browser's animation callback, a window's loop,
// a test), and does its between-frame work after each call.
class Driver {
 public:
  virtual ~Driver() = default;
  // False once there is nothing more to run: the window was closed, the
  // frames asked for have run, or the driver failed (see exitStatus).
  virtual bool RunFrame() = 0;
  // 0 unless the driver failed at what it was asked to do.
  virtual int exitStatus() const { return 0; }
};

}  // namespace suntan
