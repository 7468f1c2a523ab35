/*
 * Lets game code use preferences, analytics, sounds and vibration without asking whether they
 * exist. A missing service or sound turns the call into nothing, except that a missing preference
 * store is replaced by one in memory.
 */
#include "flow/services.h"

#include <memory>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/services/haptics.h"

namespace suntan::game {
namespace {

AudioSource* FindSound(Runtime& runtime, std::string_view name) {
  GameObject* const object = runtime.Find("Sounds/" + std::string(name));
  return object ? object->GetComponent<AudioSource>() : nullptr;
}

}  // namespace

PreferenceStore& Preferences(Runtime& runtime) {
  if (PreferenceStore* store = runtime.service<PreferenceStore>()) return *store;
  Log::Warning("no preference store: progress is kept in memory for this run");
  // Registered with the runtime, so later calls find this same store and its values, and the
  // warning is not repeated.
  runtime.SetService(
      std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>()));
  return *runtime.service<PreferenceStore>();
}

void SendProgressionEvent(Runtime& runtime, const ProgressionStatus status, const int levelNumber) {
  Analytics* analytics = runtime.service<Analytics>();
  if (!analytics) return;
  analytics->ProgressionEvent(status, std::to_string(levelNumber));
}

void PlaySound(Runtime& runtime, std::string_view name, float pitch) {
  AudioSource* const source = FindSound(runtime, name);
  if (!source) return;
  // A looping sound at normal pitch is left running, so repeated calls do not restart it. At
  // another pitch even a looping source is played as a one-shot.
  if (pitch == 1.0f && source->loop) {
    if (!source->isPlaying()) source->Play();
    return;
  }
  source->PlayOneShot(pitch);
}

void StopSound(Runtime& runtime, std::string_view name) {
  if (AudioSource* const source = FindSound(runtime, name)) source->Stop();
}

bool VibrationOn(Runtime& runtime) {
  // Without a stored choice, vibration counts as on.
  return Preferences(runtime).GetInt(kVibrationKey, 1) != 0;
}

void Vibrate(Runtime& runtime, int milliseconds) {
  if (!VibrationOn(runtime)) return;
  if (Haptics* const haptics = runtime.service<Haptics>()) haptics->Vibrate(milliseconds);
}

}  // namespace suntan::game
