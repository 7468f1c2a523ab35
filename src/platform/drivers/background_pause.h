#pragma once

namespace suntan {

class Runtime;

// A game out of sight (a window in the background, a hidden page) stands
// still and is silent, as a phone's game does; the time scale it had comes
// back with it, and so do the game's own pause and the player's sound
// setting, which hold the mixer too: coming back gives them what they had,
// not sound for everyone.
class BackgroundPause {
 public:
  explicit BackgroundPause(Runtime& runtime) : runtime_(runtime) {}

  // True when this call paused or resumed the game.
  bool Follow(bool inSight);
  bool paused() const { return paused_; }

 private:
  Runtime& runtime_;
  bool paused_ = false;
  bool mixerWasPaused_ = false;
  bool mixerWasMuted_ = false;
  float savedScale_ = 1;
};

}  // namespace suntan
