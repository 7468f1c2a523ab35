/*
 * Records what each co_await in a routine waits for, so the scheduler can later tell when to
 * resume it. An await_transform overload fills in the RoutineState and returns an Awaiter that
 * suspends, unless there is nothing to wait for. The promise's state pointer must be set before
 * the first co_await.
 */
#include "platform/core/routine.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace suntan {

bool RoutineHandle::running() const {
  const auto state = state_.lock();
  return state && !state->finished && !state->stopped;
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    // Frees the frame already held, which would leak otherwise. Clearing the other handle leaves
    // one owner to destroy the frame.
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  // A routine that was made but never started owns its frame.
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
#if defined(__cpp_exceptions)
  try {
    // Rethrown to reach what(). The catches swallow it, so a failing routine goes on to its final
    // suspend.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine '") + (state ? state->name : "") + "' failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("routine '") + (state ? state->name : "") + "' failed");
  }
#else
  // The page is built without exceptions, so nothing is thrown to land here.
  Log::Error(std::string("routine '") + (state ? state->name : "") + "' failed");
#endif
}

namespace {
void BeginWait(RoutineState* state, Routine::Wait wait) {
  state->wait = wait;
  // Drawn from the same source as a pass's passTick, so the two can be compared.
  state->setTick = state->runtime->NextTick();
  state->setInFrame = state->runtime->frame();
}
}  // namespace

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  BeginWait(state, Wait::NextFrame);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(EndOfFrame) {
  BeginWait(state, Wait::EndOfFrame);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Seconds wait) {
  BeginWait(state, Wait::Seconds);
  // At scaled time 10.0, a wait of 0.5 seconds gives 10.5.
  state->wakeAt = state->runtime->time().timeAsDouble() + wait.seconds;
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(SecondsRealtime wait) {
  BeginWait(state, Wait::SecondsRealtime);
  state->wakeAt = state->runtime->time().unscaledTimeAsDouble() + wait.seconds;
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Until wait) {
  BeginWait(state, Wait::Until);
  state->condition = std::move(wait.condition);
  return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(const RoutineHandle& other) {
  const auto target = other.state().lock();
  // A routine waiting for itself would never end, so it carries on at once.
  if (!target || target->finished || target->stopped || target.get() == state) {
    return {true};  // nothing to wait for
  }
  BeginWait(state, Wait::Routine);
  target->waiters.push_back(state->self);
  return {};
}

}  // namespace suntan
