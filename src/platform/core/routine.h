#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/coroutine.h"

namespace suntan {

class Component;
class Runtime;
struct RoutineState;

// What a routine waits for at a co_await.
struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
  float seconds;
};
struct SecondsRealtime {
  float seconds;
};
struct Until {
  std::function<bool()> condition;
};

// A handle to a started routine: empty once it has finished or was stopped.
// co_await on a handle waits for that routine to end.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool running() const;
  explicit operator bool() const { return running(); }
  const std::weak_ptr<RoutineState>& state() const { return state_; }
  bool operator==(const RoutineHandle& other) const {
    return !state_.owner_before(other.state_) && !other.state_.owner_before(state_);
  }

 private:
  std::weak_ptr<RoutineState> state_;
};

// The return type of every routine. Creating one does nothing; starting it on
// a component (Component::StartRoutine) runs its first step at once.
class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  enum class Wait { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Routine, Ready };

  struct promise_type {
    RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      bool ready = false;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(coro::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(NextFrame);
    Awaiter await_transform(EndOfFrame);
    Awaiter await_transform(Seconds wait);
    Awaiter await_transform(SecondsRealtime wait);
    Awaiter await_transform(Until wait);
    Awaiter await_transform(const RoutineHandle& other);
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine frame over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// The scheduler's record of one live routine.
struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;  // a component stops its routines before it dies
  Runtime* runtime = nullptr;
  std::string name;
  Routine::Wait wait = Routine::Wait::None;
  double wakeAt = 0;       // scaled or unscaled time, by wait kind
  int64_t setInFrame = 0;  // the frame the wait began in
  uint64_t setTick = 0;    // when the wait began, against the scheduler's passes
  std::weak_ptr<RoutineState> self;
  std::function<bool()> condition;
  std::vector<std::weak_ptr<RoutineState>> waiters;
  bool running = false;  // inside a resume right now
  bool stopped = false;  // will never resume; the frame is freed when safe
  bool finished = false;
};

}  // namespace suntan
