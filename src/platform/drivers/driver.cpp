/*
 * Chooses the pointer for each frame: the script's if it has events, otherwise the player's, with
 * the hook applied last so it can override either.
 */
#include "platform/drivers/driver.h"

#include <algorithm>

namespace suntan {

void ScriptedPointer::SetScript(std::vector<PointerEvent> events) {
  // Stable, so a down and an up on the same frame keep their given order; Advance only moves
  // forward and relies on sorted frames.
  std::stable_sort(events.begin(), events.end(),
                   [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
  events_ = std::move(events);
  next_ = 0;
}

PointerSample ScriptedPointer::Advance(const int64_t frame) {
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const PointerEvent& e = events_[next_++];
    sample_.position = e.position;
    if (e.action == PointerAction::Down) sample_.down = true;
    if (e.action == PointerAction::Up) sample_.down = false;
  }
  return sample_;
}

PointerSample Driver::PointerFor(const int64_t frame, const PointerSample& player) {
  PointerSample sample = script_.empty() ? player : script_.Advance(frame);
  if (pointerHook_) pointerHook_(frame, sample);
  return sample;
}

}  // namespace suntan
