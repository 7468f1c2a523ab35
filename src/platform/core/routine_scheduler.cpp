/*
 * Runs coroutines in steps on behalf of components and frees their frames when they end. Start
 * records a state in routines_ and runs the first step at once; ResumeDue later asks IsDue about
 * the entries that can run and goes back through Resume. Finishing and stopping both end in Kill,
 * which frees the frame, lowers the owner's count and readies the waiters. Dead entries stay in
 * routines_ until Compact, so a pass can walk it by index.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/component.h"

namespace suntan {

RoutineHandle RoutineScheduler::Start(Runtime& runtime, Component& owner, Routine routine,
                                      std::string name) {
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.Release();
  state->owner = &owner;
  state->runtime = &runtime;
  state->name = std::move(name);
  state->self = state;
  state->handle.promise().state = state.get();
  ++owner.routineCount_;
  routines_.push_back(state);
  // A weak handle: holding on to it does not keep the routine alive.
  RoutineHandle handle{std::weak_ptr<RoutineState>(state)};
  Resume(state);
  return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  state->wait = Routine::Wait::None;
  state->running = true;
  state->handle.resume();
  state->running = false;
  // A stop made from inside the step only set a flag, since Kill does not free a running frame;
  // the freeing happens here.
  if (state->stopped) {
    Kill(state);
  } else if (state->handle.done()) {
    Finish(state);
  }
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
  state->finished = true;
  Kill(state);
}

void RoutineScheduler::Kill(const std::shared_ptr<RoutineState>& state) {
  if (!state->finished) state->stopped = true;
  if (state->running) return;  // freed when its current step returns
  // An empty handle means an earlier call already did this, so the owner's count goes down once
  // per routine.
  if (state->handle) {
    state->handle.destroy();
    state->handle = nullptr;
    if (state->owner) --state->owner->routineCount_;
    state->owner = nullptr;
    dirty_ = true;
    // Whoever waited for it goes on at the next resume pass.
    for (const auto& weak : state->waiters) {
      if (auto waiter = weak.lock(); waiter && waiter->wait == Routine::Wait::Routine)
        waiter->wait = Routine::Wait::Ready;
    }
    state->waiters.clear();
  }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (auto state = handle.state().lock(); state && !state->finished && !state->stopped) Kill(state);
}

void RoutineScheduler::StopNamed(Component& owner, std::string_view name) {
  if (owner.routineCount_ == 0) return;
  // Freeing a frame runs the destructors of its locals, which could start routines and grow
  // routines_; the copy keeps this loop's iterators valid.
  const auto snapshot = routines_;
  for (const auto& state : snapshot)
    if (state->owner == &owner && !state->stopped && !state->finished && state->name == name)
      Kill(state);
}

void RoutineScheduler::StopAll(Component& owner) {
  if (owner.routineCount_ == 0) return;
  const auto snapshot = routines_;
  for (const auto& state : snapshot)
    if (state->owner == &owner && !state->stopped && !state->finished) Kill(state);
}

size_t RoutineScheduler::liveCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& s) {
    return !s->finished && !s->stopped;
  }));
}

std::vector<const Component*> RoutineScheduler::liveOwners() const {
  std::vector<const Component*> owners;
  for (const auto& state : routines_)
    if (!state->finished && !state->stopped) owners.push_back(state->owner);
  return owners;
}

bool RoutineScheduler::IsDue(const RoutineState& state, const Routine::Wait phase,
                             const RoutineClock& clock) {
  using W = Routine::Wait;
  // Strictly earlier: with passTick 7 a wait set at tick 6 is due, one set at 8 stays for the next
  // frame. Ready is not looked at here, so a waiter freed in this pass goes on in the next
  // NextFrame pass.
  if (phase == W::EndOfFrame) return state.wait == W::EndOfFrame && state.setTick < clock.passTick;
  switch (state.wait) {
    case W::NextFrame:
      return state.setInFrame < clock.frame;
    case W::Seconds:
      return state.setInFrame < clock.frame && clock.now >= state.wakeAt && !clock.scaledTimeStands;
    case W::SecondsRealtime:
      return state.setInFrame < clock.frame && clock.nowUnscaled >= state.wakeAt;
    case W::Until:
      return state.setInFrame < clock.frame && (!state.condition || state.condition());
    // No frame test, so a waiter can go on in the same pass as the routine it waited for.
    case W::Ready:
      return true;
    default:
      return false;
  }
}

void RoutineScheduler::ResumeDue(const Routine::Wait phase, const RoutineClock& clock) {
  bool again = true;
  for (int round = 0; again && round < kMaxRoundsPerPass; ++round) {
    again = false;
    // By index: routines started meanwhile are appended and wait for later.
    for (size_t i = 0; i < routines_.size(); ++i) {
      // Copied out of the list, as the resumed step may start routines and make the vector move
      // its elements.
      const std::shared_ptr<RoutineState> state = routines_[i];
      if (!state->handle || state->running || state->stopped || state->finished) continue;
      if (!IsDue(*state, phase, clock)) continue;
      Resume(state);
      // A routine that finished here may have made its waiters ready.
      if (phase != Routine::Wait::EndOfFrame && state->finished) again = true;
    }
  }
}

void RoutineScheduler::Compact() {
  if (!dirty_) return;
  std::erase_if(routines_, [](const auto& s) { return !s->handle && !s->running; });
  dirty_ = false;
}

void RoutineScheduler::DestroyAll() {
  for (const auto& state : routines_) {
    if (state->handle) state->handle.destroy();
    state->handle = nullptr;
  }
  routines_.clear();
}

}  // namespace suntan
