#pragma once

#include <cstdint>

namespace suntan {

// Frame timing as components read it. Times since start are kept in double
// so that long sessions do not drift; the float views are what gameplay uses.
class Time {
 public:
  float deltaTime() const {
    return static_cast<float>(inFixedStep_ ? fixedDeltaTime_ : deltaTime_);
  }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
  float time() const { return static_cast<float>(time_); }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  double timeAsDouble() const { return time_; }
  double unscaledTimeAsDouble() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  float fixedDeltaTime() const { return static_cast<float>(fixedDeltaTime_); }
  int64_t frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }

  void set_timeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  void set_targetFrameRate(int fps) { targetFrameRate_ = fps; }

 private:
  friend class Runtime;

  void Advance(double step) {
    ++frameCount_;
    unscaledDeltaTime_ = step;
    deltaTime_ = step * timeScale_;
    unscaledTime_ += step;
    time_ += deltaTime_;
  }

  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedDeltaTime_ = 0.02;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  int targetFrameRate_ = -1;
  bool inFixedStep_ = false;
};

}  // namespace suntan
