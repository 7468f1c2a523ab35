/*
 * Acts only when visibility changes, so it can be called every frame: repeated calls in the same
 * state return early and cannot overwrite the saved settings with the paused ones.
 */
#include "platform/drivers/background_pause.h"

#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"

namespace suntan {

bool BackgroundPause::Follow(const bool inSight) {
  if (inSight == !paused_) return false;
  paused_ = !inSight;
  if (paused_) {
    savedScale_ = runtime_.time().timeScale();
    runtime_.time().set_timeScale(0);
  } else {
    runtime_.time().set_timeScale(savedScale_);
  }
  // Without a mixer the time scale alone is held.
  Mixer* const mixer = runtime_.service<Mixer>();
  if (!mixer) return true;
  if (paused_) {
    mixerWasPaused_ = mixer->paused();
    mixerWasMuted_ = mixer->muted();
    mixer->SetPaused(true);
    mixer->SetMuted(true);
  } else {
    mixer->SetPaused(mixerWasPaused_);
    mixer->SetMuted(mixerWasMuted_);
  }
  return true;
}

}  // namespace suntan
