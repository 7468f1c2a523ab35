#include "platform/audio/mixer.h"

#include <algorithm>
#include <limits>

namespace suntan {

Mixer::Mixer(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<SilentAudioDevice>()) {}

void Mixer::UseDevice(std::unique_ptr<AudioDevice> device) {
  if (!device) return;
  std::erase_if(voices_, [this](const auto& entry) {
    return !entry.second.loop ||
           (!Waits(entry.second) && !device_->IsPlaying(entry.second.deviceVoice));
  });
  device_ = std::move(device);
  device_->SetPaused(paused_);
  for (auto& [id, voice] : voices_)
    voice.deviceVoice = device_->Play(voice.clip, GainOf(voice), voice.pitch, true);
}

int Mixer::Play(const std::shared_ptr<const AudioClip>& clip, AudioGroup group, float volume,
                float pitch, bool loop) {
  if (!clip) return 0;
  started_.push_back(SoundName(*clip));
  // Forget voices that ended on their own, so the table stays small.
  std::erase_if(voices_, [this](const auto& entry) {
    return !Waits(entry.second) && !device_->IsPlaying(entry.second.deviceVoice);
  });
  Voice voice{clip, group, std::clamp(volume, 0.0f, 1.0f), pitch, loop, 0};
  voice.deviceVoice = device_->Play(clip, GainOf(voice), pitch, loop);
  if (voice.deviceVoice <= 0 && !Waits(voice)) return 0;
  const int id = nextVoice_;
  nextVoice_ = nextVoice_ == std::numeric_limits<int>::max() ? 1 : nextVoice_ + 1;
  voices_[id] = std::move(voice);
  return id;
}

bool Mixer::IsPlaying(int voice) const {
  const auto it = voices_.find(voice);
  return it != voices_.end() && (Waits(it->second) || device_->IsPlaying(it->second.deviceVoice));
}

// A loop whose clip has not come yet (content that arrives after the first
// frame) is kept, and heard once the clip is filled in.
bool Mixer::Waits(const Voice& voice) const {
  return voice.loop && voice.deviceVoice <= 0 && voice.clip->frameCount() == 0;
}

void Mixer::StartArrivedClips() {
  for (auto& [id, voice] : voices_)
    if (voice.loop && voice.deviceVoice <= 0 && voice.clip->frameCount() > 0)
      voice.deviceVoice = device_->Play(voice.clip, GainOf(voice), voice.pitch, true);
}

void Mixer::Stop(int voice) {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  device_->Stop(it->second.deviceVoice);
  voices_.erase(it);
}

void Mixer::SetVolume(int voice, float volume) {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  device_->SetGain(it->second.deviceVoice, GainOf(it->second));
}

void Mixer::SetGroupVolume(AudioGroup group, float volume) {
  (group == AudioGroup::Music ? musicVolume_ : effectsVolume_) = std::clamp(volume, 0.0f, 1.0f);
  ApplyGains();
}

float Mixer::groupVolume(AudioGroup group) const {
  return group == AudioGroup::Music ? musicVolume_ : effectsVolume_;
}

void Mixer::SetMuted(bool muted) {
  muted_ = muted;
  ApplyGains();
}

void Mixer::SetPaused(bool paused) {
  paused_ = paused;
  device_->SetPaused(paused);
}

std::vector<std::string> Mixer::TakeStartedSounds() {
  std::vector<std::string> taken;
  taken.swap(started_);
  return taken;
}

float Mixer::GainOf(const Voice& voice) const {
  return muted_ ? 0.0f : voice.volume * groupVolume(voice.group);
}

void Mixer::ApplyGains() {
  for (const auto& [id, voice] : voices_) device_->SetGain(voice.deviceVoice, GainOf(voice));
}

std::string SoundName(const AudioClip& clip) {
  std::string name = clip.name;
  if (const size_t slash = name.find_last_of('/'); slash != std::string::npos)
    name.erase(0, slash + 1);
  // A dot in first place is kept, so ".ogg" stays as it is instead of becoming an empty name.
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name;
}

}  // namespace suntan
