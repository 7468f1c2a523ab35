#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace suntan {

// The system's default output through OpenAL; nullptr with the reason in
// `why` when there is none (a server, a container, no sound card).
std::unique_ptr<AudioDevice> OpenSystemAudioDevice(std::string& why);

}  // namespace suntan
