#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/named_enum.h"

namespace suntan {

#define SUNTAN_AUDIO_GROUPS(X) X(Effects) X(Music)
SUNTAN_NAMED_ENUM(AudioGroup, SUNTAN_AUDIO_GROUPS)

// The runtime's one mixer (a runtime service): plays clips on its device with
// the volume of their group, mutes and pauses everything at once, and keeps
// the names of the sounds started since the last look, for the trace.
class Mixer {
 public:
  explicit Mixer(std::unique_ptr<AudioDevice> device);

  bool audible() const { return device_->audible(); }
  // Moves playback to another device (the window's sound card once it is
  // open); looping sounds go on there, one-shots are dropped.
  void UseDevice(std::unique_ptr<AudioDevice> device);

  int Play(const std::shared_ptr<const AudioClip>& clip, AudioGroup group, float volume,
           float pitch, bool loop);
  void Stop(int voice);
  // True too for a loop that waits for its clip to come (see Waits).
  bool IsPlaying(int voice) const;
  // Starts the loops whose clips were empty when asked for and have been
  // filled in since (AssetStore::ArriveLate).
  void StartArrivedClips();
  void SetVolume(int voice, float volume);

  void SetGroupVolume(AudioGroup group, float volume);
  float groupVolume(AudioGroup group) const;
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  // Paused while the game is hidden or out of focus; sounds resume where they were.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  void Update(double realSeconds) { device_->Update(realSeconds); }

  // Names of the clips started since the last call, in order.
  std::vector<std::string> TakeStartedSounds();

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    AudioGroup group;
    float volume;
    float pitch;
    bool loop;
    int deviceVoice;
  };
  bool Waits(const Voice& voice) const;
  float GainOf(const Voice& voice) const;
  void ApplyGains();

  std::unique_ptr<AudioDevice> device_;
  std::unordered_map<int, Voice> voices_;  // by the mixer's own ids, which outlive a device
  int nextVoice_ = 1;
  float effectsVolume_ = 1.0f;
  float musicVolume_ = 1.0f;
  bool muted_ = false;
  bool paused_ = false;
  std::vector<std::string> started_;
};

// "sounds/cream_loop.ogg" -> "cream_loop": how the trace names a clip.
std::string SoundName(const AudioClip& clip);

}  // namespace suntan
