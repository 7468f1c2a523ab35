#include "hud/sound_settings.h"

#include <cmath>

#include "flow/services.h"
#include "platform/audio/mixer.h"
#include "platform/core/math.h"
#include "platform/core/runtime.h"

namespace suntan::game {
namespace {

constexpr const char* kSoundKey = "Sound";
constexpr const char* kMusicVolumeKey = "MusicVolume";
constexpr const char* kEffectsVolumeKey = "EffectsVolume";

// A stored volume outside 0..1 (a hand-edited save) plays as the nearest end.
float StoredVolume(const PreferenceStore& prefs, const char* key) {
  const float volume = prefs.GetFloat(key, 1.0f);
  // Clamping cannot be relied on to repair a NaN, so a volume that is not finite falls back to
  // full, like a missing one.
  return std::isfinite(volume) ? Clamp01(volume) : 1.0f;
}

void StepVolume(PreferenceStore& prefs, const char* key, const float step) {
  // Rounded to the step so that repeated presses land on 0 and 1 exactly.
  const float moved = StoredVolume(prefs, key) + step;
  // Snaps to multiples of the step, whichever its sign: from 1 a step of -0.3 gives 0.7 / 0.3 =
  // 2.33, rounded to 2, so 0.6 is stored. A step of 0 would divide by zero and skips this.
  const float rounded = step != 0 ? std::round(moved / std::abs(step)) * std::abs(step) : moved;
  prefs.SetFloat(key, Clamp01(rounded));
}

}  // namespace

void SoundSettings::Awake() {
  Apply();
}

bool SoundSettings::soundOn() const {
  return Preferences(runtime()).GetInt(kSoundKey, 1) != 0;
}

bool SoundSettings::vibrationOn() const {
  return VibrationOn(runtime());
}

void SoundSettings::ToggleSound() {
  Preferences(runtime()).SetInt(kSoundKey, soundOn() ? 0 : 1);
  Apply();
}

void SoundSettings::ChangeMusicVolume(const float step) {
  StepVolume(Preferences(runtime()), kMusicVolumeKey, step);
  Apply();
}

void SoundSettings::ChangeEffectsVolume(const float step) {
  StepVolume(Preferences(runtime()), kEffectsVolumeKey, step);
  Apply();
}

void SoundSettings::ToggleVibration() {
  Preferences(runtime()).SetInt(kVibrationKey, vibrationOn() ? 0 : 1);
  Apply();
}

void SoundSettings::Apply() {
  const PreferenceStore& prefs = Preferences(runtime());
  const float music = StoredVolume(prefs, kMusicVolumeKey);
  const float effects = StoredVolume(prefs, kEffectsVolumeKey);
  // Without a mixer the widgets below still show the stored settings.
  if (Mixer* const mixer = runtime().service<Mixer>()) {
    mixer->SetMuted(!soundOn());
    mixer->SetGroupVolume(AudioGroup::Music, music);
    mixer->SetGroupVolume(AudioGroup::Effects, effects);
  }
  if (Image* const image = icon.get()) image->SetSprite(soundOn() ? soundOnSprite : soundOffSprite);
  if (Image* const fill = musicVolumeFill.get()) fill->set_fillAmount(music);
  if (Image* const fill = effectsVolumeFill.get()) fill->set_fillAmount(effects);
  if (TextLabel* const label = vibrationText.get())
    label->text = vibrationOn() ? "Vibration: On" : "Vibration: Off";
}

}  // namespace suntan::game
