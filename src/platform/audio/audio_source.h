#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace suntan {

class TypeRegistry;

// Plays one clip through the runtime's mixer. Without a mixer (a bare test
// scene) it stays quiet.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnEnable = false;
  AudioGroup group = AudioGroup::Effects;
  // Music that plays on through scene loads instead of starting again.
  bool keepAcrossScenes = false;

  void Play();
  // Plays the clip once more at another pitch, leaving the current voice alone.
  void PlayOneShot(float pitchScale);
  void Stop();
  bool isPlaying() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Bind(TypeBuilder<AudioSource>& b) {
    SUNTAN_FIELD(b, clip);
    SUNTAN_FIELD(b, volume);
    SUNTAN_FIELD(b, pitch);
    SUNTAN_FIELD(b, loop);
    SUNTAN_FIELD(b, playOnEnable);
    SUNTAN_FIELD(b, group);
    SUNTAN_FIELD(b, keepAcrossScenes);
    SUNTAN_METHOD(b, Play);
    SUNTAN_METHOD(b, Stop);
  }

 private:
  Mixer* mixer() const;
  int voice_ = 0;
};

// Keeps the mixer's clock: put one on the main camera.
class AudioListener : public Component {
 public:
  void Update() override;
};

void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace suntan
