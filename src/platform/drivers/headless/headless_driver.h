#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/drivers/driver.h"

namespace suntan {

// Runs the frame loop as fast as it can with a fixed time step and a scripted
// primary pointer. Deterministic: the same script gives the same run.
class HeadlessDriver final : public Driver {
 public:
  explicit HeadlessDriver(Runtime& runtime, double timeStep = 1.0 / 60.0)
      : runtime_(runtime), timeStep_(timeStep) {}

  void set_timeStep(double seconds) { timeStep_ = seconds; }
  double timeStep() const { return timeStep_; }

  // Called after each frame, with the frame's number.
  void SetAfterFrame(std::function<void(int64_t)> afterFrame) {
    afterFrame_ = std::move(afterFrame);
  }

  // Stops RunFrame after this many frames in all; none: it never stops.
  void set_frameLimit(std::optional<int64_t> frames) { frameLimit_ = frames; }

  bool RunFrame() override;
  void Run(int64_t frames);
  // Runs until `done` answers true or `maxFrames` have run; the frames run.
  int64_t RunUntil(const std::function<bool()>& done, int64_t maxFrames);

 private:
  Runtime& runtime_;
  double timeStep_;
  // Without a script the pointer keeps what the hook last made of it.
  PointerSample sample_;
  std::function<void(int64_t)> afterFrame_;
  std::optional<int64_t> frameLimit_;
  int64_t framesRun_ = 0;
};

}  // namespace suntan
