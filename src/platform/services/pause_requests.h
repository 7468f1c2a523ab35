#pragma once

namespace suntan {

enum class PauseRequest { None, Pause, Back };

// Asks the game to pause from outside it: a hidden page in the browser
// pauses, Esc on the desktop goes back (pauses, or steps out of the pause
// menu). The game takes the request on its next frame and decides what it
// means; of several requests before then the last one counts.
class PauseRequests {
 public:
  void RequestPause() { pending_ = PauseRequest::Pause; }
  void RequestBack() { pending_ = PauseRequest::Back; }
  PauseRequest Take() {
    const PauseRequest request = pending_;
    pending_ = PauseRequest::None;
    return request;
  }

 private:
  PauseRequest pending_ = PauseRequest::None;
};

}  // namespace suntan
