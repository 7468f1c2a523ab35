/*
 * Scene components that drive the runtime's mixer: a source starts and stops its clip there, and
 * the listener's frame update moves the mixer's time on. A source remembers one voice id, so a
 * replay ends the voice before it, while one-shots go unrecorded and Stop does not reach them.
 */
#include "platform/audio/audio_source.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"

namespace suntan {

Mixer* AudioSource::mixer() const {
  return runtime().service<Mixer>();
}

void AudioSource::Play() {
  Mixer* const m = mixer();
  if (!m || !clip) return;
  // An id the mixer no longer knows is ignored, so the initial 0 or a voice that has ended needs
  // no check.
  m->Stop(voice_);
  voice_ = m->Play(clip, group, volume, pitch, loop);
}

void AudioSource::PlayOneShot(float pitchScale) {
  if (Mixer* const m = mixer(); m && clip) m->Play(clip, group, volume, pitch * pitchScale, false);
}

void AudioSource::Stop() {
  if (Mixer* const m = mixer()) m->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  const Mixer* const m = mixer();
  return m && m->IsPlaying(voice_);
}

void AudioSource::Awake() {
  if (keepAcrossScenes) runtime().DontDestroyOnLoad(gameObject());
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioListener::Update() {
  if (Mixer* const m = runtime().service<Mixer>()) m->Update(time().unscaledDeltaTime());
}

void RegisterAudioTypes(TypeRegistry& registry) {
  registry.Enum<AudioGroup>();
  registry.Add<AudioSource>("AudioSource");
  registry.Add<AudioListener>("AudioListener");
}

}  // namespace suntan
