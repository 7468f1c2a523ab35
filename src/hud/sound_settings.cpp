#include "hud/sound_settings.h"

#include "flow/services.h"
#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"

namespace suntan::game {
namespace {

constexpr const char* kSoundKey = "Sound";
constexpr const char* kMusicVolumeKey = "MusicVolume";
constexpr const char* kEffectsVolumeKey = "EffectsVolume";

}  // namespace

void SoundSettings::Awake() {
  Apply();
}

bool SoundSettings::soundOn() const {
  return Preferences(runtime()).GetInt(kSoundKey, 1) != 0;
}

void SoundSettings::ToggleSound() {
  Preferences(runtime()).SetInt(kSoundKey, soundOn() ? 0 : 1);
  Apply();
}

void SoundSettings::Apply() {
  const PreferenceStore& prefs = Preferences(runtime());
  if (Mixer* const mixer = runtime().service<Mixer>()) {
    mixer->SetMuted(!soundOn());
    mixer->SetGroupVolume(AudioGroup::Music, prefs.GetFloat(kMusicVolumeKey, 1.0f));
    mixer->SetGroupVolume(AudioGroup::Effects, prefs.GetFloat(kEffectsVolumeKey, 1.0f));
  }
  if (Image* const image = icon.get()) image->SetSprite(soundOn() ? soundOnSprite : soundOffSprite);
}

}  // namespace suntan::game
