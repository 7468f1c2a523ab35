#include "platform/drivers/headless/headless_driver.h"

#include <algorithm>

namespace suntan {

void HeadlessDriver::SetScript(std::vector<PointerEvent> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
  events_ = std::move(events);
  nextEvent_ = 0;
}

bool HeadlessDriver::RunFrame() {
  if (frameLimit_ && framesRun_ >= *frameLimit_) return false;
  ++framesRun_;
  const int64_t frame = runtime_.frame() + 1;
  // Several events in one frame: the last position counts, and a down and an
  // up in the same frame still leave the pointer as the last one says.
  while (nextEvent_ < events_.size() && events_[nextEvent_].frame <= frame) {
    const PointerEvent& e = events_[nextEvent_++];
    sample_.position = e.position;
    if (e.action == PointerAction::Down) sample_.down = true;
    if (e.action == PointerAction::Up) sample_.down = false;
  }
  if (pointerHook_) pointerHook_(frame, sample_);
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
