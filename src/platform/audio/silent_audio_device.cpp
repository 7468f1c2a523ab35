/*
 * Keeps time for voices without output: Play stores the clip's length divided by pitch, so 3
 * seconds at pitch 2 last 1.5, and Update counts it down.
 */
#include <vector>

#include "platform/audio/audio_device.h"

namespace suntan {

int SilentAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip, float, float pitch,
                            bool loop) {
  if (!clip || pitch <= 0.0f) return 0;
  const int voice = nextVoice_++;
  voices_[voice] = Voice{clip->length() / pitch, loop};
  return voice;
}

void SilentAudioDevice::Update(double seconds) {
  if (paused_) return;
  // Erasing inside the range-for would invalidate the iterator it stands on.
  std::vector<int> ended;
  for (auto& [id, voice] : voices_) {
    if (voice.loop) continue;
    voice.remaining -= seconds;
    if (voice.remaining <= 0) ended.push_back(id);
  }
  for (const int id : ended) voices_.erase(id);
}

}  // namespace suntan
