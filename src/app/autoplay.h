#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "platform/core/coroutine.h"

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {

class GameObject;
class Transform;

namespace game {
class LevelController;
}

struct AutoplayOptions {
  int levels = 1;     // levels to finish, each fail and each win counting as one
  int failEvery = 0;  // every K-th level lays wrong stencils, then restarts; 0: never
  std::optional<uint64_t> chaosSeed;
  // Every level is laid wrong first, then restarted and laid right: each
  // odd attempt fails, each even one plays to win.
  bool failFirst = false;
};

// How one level ended, as the finish panel showed it.
struct LevelReport {
  int number = 0;   // the level number the player sees (levels completed + 1)
  int content = 0;  // the index of the level's content
  bool won = false;
  bool expectedWin = true;  // false on a level meant to fail that has a wrong stencil to lay
  float accuracy = 0;       // percent
  int stars = 0;
  int64_t frames = 0;                // from the level's load to the press on next or restart
  double worstFrameSeconds = 0;      // the main thread's CPU time
  double worstFrameWallSeconds = 0;  // from the frame's input to its swap
  bool byChaos = false;  // the chaos pressed the button, or the level ended in a way not planned
  bool male = false;
  std::string strip;                 // the strip's stencils left to right, "+" after a correct one
  std::vector<std::string> designs;  // the strip's stencil names, sorted
};

// A frame-by-frame plan of pointer samples: each co_yield is the pointer of
// one frame.
class PointerPlan {
 public:
  struct promise_type {
    PointerSample sample;
    PointerPlan get_return_object() {
      return PointerPlan(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    coro::suspend_always yield_value(const PointerSample& s) {
      sample = s;
      return {};
    }
    void return_void() {}
    void unhandled_exception() {
#if defined(__cpp_exceptions)
      throw;
#endif
    }
  };

  PointerPlan() = default;
  explicit PointerPlan(coro::coroutine_handle<promise_type> handle) : handle_(handle) {}
  PointerPlan(PointerPlan&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  PointerPlan& operator=(PointerPlan&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~PointerPlan() {
    if (handle_) handle_.destroy();
  }

  // The next frame's pointer; false once the plan is over.
  bool Next(PointerSample& sample) {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    if (handle_.done()) return false;
    sample = handle_.promise().sample;
    return true;
  }

 private:
  coro::coroutine_handle<promise_type> handle_;
};

// Plays the game as a player would: it looks at the scene (objects, the
// camera, the game state, the slider) and acts only through the pointer a
// driver gives the next frame. Optionally mixes in bursts of random pointer
// input and checks the game's invariants after every frame.
class Autoplayer {
 public:
  Autoplayer(Runtime& runtime, AutoplayOptions options);
  ~Autoplayer();
  Autoplayer(const Autoplayer&) = delete;
  Autoplayer& operator=(const Autoplayer&) = delete;

  // Before frame `frame`: sets the pointer it is to see.
  void Act(int64_t frame, PointerSample& sample);
  // After each frame: its CPU time and wall time, the invariants, the end of
  // a level.
  void AfterFrame(double cpuSeconds, double wallSeconds);

  bool done() const { return done_; }
  // Levels whose finish panel was answered since the last call.
  std::vector<LevelReport> TakeReports() { return std::exchange(newReports_, {}); }
  const std::vector<LevelReport>& reports() const { return reports_; }
  // Broken invariants and stuck levels, each once, since the last call.
  std::vector<std::string> TakeErrors() { return std::exchange(newErrors_, {}); }
  int errorCount() const { return errorCount_; }
  int64_t chaosFrames() const { return chaosFrames_; }
  int stuckLevels() const { return stuckLevels_; }

  // Frames a level may take before the autoplay gives up on it.
  static constexpr int64_t kLevelFrameLimit = 30000;

 private:
  PointerPlan Drive();
  PointerPlan SwipeSwimsuit();
  PointerPlan LayStencil(int index);
  PointerPlan Cream();
  PointerPlan AnswerFinishPanel();
  // Out of the pause menu (or its settings) as a player leaves it, by its button.
  PointerPlan LeavePause();
  PointerPlan Chaos(int frames);

  bool Failing() const;
  int ChooseStencil() const;
  bool Steady();
  void StartLevelRecord();
  void Error(const std::string& text);
  void CheckInvariants();
  uint64_t Random();
  float RandomFloat(float low, float high);

  Runtime& runtime_;
  const AutoplayOptions options_;
  PointerPlan plan_;
  PointerSample sample_;
  bool done_ = false;

  // The level being played.
  Ref<game::LevelController> level_;
  int attempt_ = 0;
  int64_t levelStart_ = 0;
  double worstFrame_ = 0;
  double worstFrameWall_ = 0;
  std::vector<int> laid_;  // strip indices laid in this level
  bool answered_ = false;
  bool stuck_ = false;
  int stuckLevels_ = 0;
  bool expectedWin_ = true;
  std::vector<Vec3> steadyPositions_;
  int steadyFrames_ = 0;

  std::vector<LevelReport> reports_;
  std::vector<LevelReport> newReports_;
  std::vector<std::string> newErrors_;
  int errorCount_ = 0;

  // Invariants.
  int lastState_ = -1;
  Ref<game::LevelController> stateOf_;

  // Chaos.
  uint64_t random_ = 0;
  int64_t chaosFrames_ = 0;
  bool inChaos_ = false;
};

// The resident memory of this process in bytes; 0 where it cannot be read.
int64_t ResidentBytes();

// The pointer samples of a run as an input script: one event each time the
// pointer goes down, moves or goes up, with its frame.
class PointerRecorder {
 public:
  void Record(int64_t frame, const PointerSample& sample);
  const std::vector<PointerEvent>& events() const { return events_; }
  // The script in the --input format.
  std::string ToJson() const;

 private:
  std::vector<PointerEvent> events_;
  PointerSample last_;
};

}  // namespace suntan
