#pragma once

namespace Quillmarrow::DevTools::Tallyloom {

// The two clocks a timer can run on, read once by the caller. The models never
// look at the runtime themselves, so they behave the same in a test, in a
// component and in a tool.
struct ClockReading {
  float scaled = 0;    // game time since start, follows the time scale
  float unscaled = 0;  // real time since start
};

// What every timer model answers, whether it counts down or up.
class ITimer {
 public:
  virtual ~ITimer() = default;

  virtual float CurrentTime(ClockReading now) const = 0;
  virtual bool IsStarted() const = 0;
  virtual bool IsPaused() const = 0;
  virtual void Stop() = 0;
  virtual void Pause(ClockReading now) = 0;
  virtual void Resume(ClockReading now) = 0;

 protected:
  ITimer() = default;
  ITimer(const ITimer&) = default;
  ITimer& operator=(const ITimer&) = default;
};

}  // namespace Quillmarrow::DevTools::Tallyloom
