#pragma once

#include <string_view>

#include "platform/core/runtime.h"

namespace suntan::game {

// Plays the scene's sound "Sounds/<name>" (an AudioSource authored in the game
// scene); a scene without it stays quiet. `pitch` scales the clip's own pitch.
void PlaySound(Runtime& runtime, std::string_view name, float pitch = 1.0f);
// Stops a looping sound started with PlaySound.
void StopSound(Runtime& runtime, std::string_view name);
// The preference that lets the player turn the buzz off (1 on, 0 off).
inline constexpr const char* kVibrationKey = "Vibration";
bool VibrationOn(Runtime& runtime);
// A short buzz on phones, unless the player turned it off; nothing where the
// device has none.
void Vibrate(Runtime& runtime, int milliseconds);

}  // namespace suntan::game
