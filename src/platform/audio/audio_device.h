#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_clip.h"

namespace suntan {

// Where sounds go. Voices are small positive ids; 0 means "not playing".
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // False for a device that makes no sound (headless runs, no sound card).
  virtual bool audible() const = 0;
  virtual int Play(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch,
                   bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetGain(int voice, float gain) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void SetPaused(bool paused) = 0;
  // Called once a frame with the real time that passed.
  virtual void Update(double seconds) = 0;
};

// Plays nothing, but keeps time like a real device so that a clip "ends"
// after its length and a looping one plays until stopped.
class SilentAudioDevice final : public AudioDevice {
 public:
  bool audible() const override { return false; }
  int Play(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch,
           bool loop) override;
  void Stop(int voice) override { voices_.erase(voice); }
  void SetGain(int, float) override {}
  bool IsPlaying(int voice) const override { return voices_.count(voice) != 0; }
  void SetPaused(bool paused) override { paused_ = paused; }
  void Update(double seconds) override;

 private:
  struct Voice {
    double remaining = 0;
    bool loop = false;
  };
  std::unordered_map<int, Voice> voices_;
  int nextVoice_ = 1;
  bool paused_ = false;
};

}  // namespace suntan
