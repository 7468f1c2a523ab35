#pragma once

namespace suntan {

// A short buzz of the phone (a runtime service the browser driver installs);
// desktops have none.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Vibrate(int milliseconds) = 0;
};

}  // namespace suntan
