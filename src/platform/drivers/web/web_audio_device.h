#pragma once

#include <memory>

#include "platform/audio/audio_device.h"

namespace suntan {

// The page's sound through Web Audio (browser builds only). Browsers start an
// audio context suspended until the player first touches, clicks or types on
// the page; the device resumes it then. One-shot sounds asked for while it is
// still suspended are dropped rather than all heard at once on that first
// touch; looping ones start with it.
std::unique_ptr<AudioDevice> OpenWebAudioDevice();

}  // namespace suntan
