/*
 * Steps the runtime without a display, passing each frame its pointer before the step and calling
 * the after-frame callback once it is done.
 */
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {

bool HeadlessDriver::RunFrame() {
  if (frameLimit_ && framesRun_ >= *frameLimit_) return false;
  ++framesRun_;
  // The step has not happened yet, so + 1 names the coming frame.
  sample_ = PointerFor(runtime_.frame() + 1, sample_);
  runtime_.SetPointer(sample_);
  runtime_.Step(timeStep_);
  if (afterFrame_) afterFrame_(runtime_.frame());
  return true;
}

void HeadlessDriver::Run(int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) RunFrame();
}

int64_t HeadlessDriver::RunUntil(const std::function<bool()>& done, int64_t maxFrames) {
  int64_t ran = 0;
  while (ran < maxFrames && !done()) {
    RunFrame();
    ++ran;
  }
  return ran;
}

}  // namespace suntan
