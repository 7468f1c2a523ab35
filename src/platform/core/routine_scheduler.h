#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/routine.h"

namespace suntan {

class Component;
class Runtime;

// Where the frame's resume passes stand: what a wait is measured against.
struct RoutineClock {
  uint64_t passTick = 0;
  int64_t frame = 0;
  double now = 0;
  double nowUnscaled = 0;
  // The time scale is 0 (a pause): scaled time stands, so no scaled wait
  // ends, not even one of 0 seconds.
  bool scaledTimeStands = false;
};

// The live routines of a runtime: starts them, resumes those whose wait is
// over at the frame's two resume points, and frees a frame once no step of it
// is running.
class RoutineScheduler {
 public:
  // A routine that finishes during a pass may free its waiters, which then run
  // in another round of the same pass, up to this many rounds.
  static constexpr int kMaxRoundsPerPass = 64;

  RoutineScheduler() = default;
  ~RoutineScheduler() { DestroyAll(); }
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine's first step inside this call.
  RoutineHandle Start(Runtime& runtime, Component& owner, Routine routine, std::string name);
  void Stop(const RoutineHandle& handle);
  void StopNamed(Component& owner, std::string_view name);
  void StopAll(Component& owner);
  size_t liveCount() const;
  // The components the live routines run on (a checker's view).
  std::vector<const Component*> liveOwners() const;

  // `phase` is NextFrame for the pass after the per-frame steps, EndOfFrame for
  // the one after drawing.
  void ResumeDue(Routine::Wait phase, const RoutineClock& clock);
  void Compact();
  // Frees every frame without resuming it: their frames may hold Refs and
  // point at their components.
  void DestroyAll();

 private:
  static bool IsDue(const RoutineState& state, Routine::Wait phase, const RoutineClock& clock);
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(const std::shared_ptr<RoutineState>& state);
  void Kill(const std::shared_ptr<RoutineState>& state);

  std::vector<std::shared_ptr<RoutineState>> routines_;
  bool dirty_ = false;
};

}  // namespace suntan
