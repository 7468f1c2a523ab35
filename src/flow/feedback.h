#pragma once

#include <string_view>

#include "platform/core/runtime.h"

namespace suntan::game {

// Plays the scene's sound "Sounds/<name>" (an AudioSource authored in the game
// scene); a scene without it stays quiet. `pitch` scales the clip's own pitch.
void PlaySound(Runtime& runtime, std::string_view name, float pitch = 1.0f);
// Stops a looping sound started with PlaySound.
void StopSound(Runtime& runtime, std::string_view name);
// A short buzz on phones; nothing where the device has none.
void Vibrate(Runtime& runtime, int milliseconds);

}  // namespace suntan::game
