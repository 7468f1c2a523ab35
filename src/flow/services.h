#pragma once

#include <string_view>

#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"

namespace suntan::game {

// The runtime's preference store. A runtime set up without one (a bare test
// scene) gets an empty one kept in memory, so progress code never has to ask.
PreferenceStore& Preferences(Runtime& runtime);

// Sends a progression event when the runtime has an analytics service.
void SendProgressionEvent(Runtime& runtime, ProgressionStatus status, int levelNumber);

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
