#pragma once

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

}  // namespace suntan::game
