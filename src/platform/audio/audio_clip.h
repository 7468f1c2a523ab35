#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace suntan {

// A sound decoded once into 16-bit samples, interleaved by channel; shared by
// every source that plays it.
struct AudioClip {
  std::string name;
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  size_t frameCount() const { return channels > 0 ? samples.size() / channels : 0; }
  double length() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// Limits a clip file may not pass: ten minutes at 48 kHz, and no more
// channels than stereo.
inline constexpr int kMaxClipChannels = 2;
inline constexpr uint64_t kMaxClipFrames = uint64_t{600} * 48000;

// RIFF/WAVE (PCM, 8 or 16 bits, mono or stereo) or Ogg Vorbis, told apart by
// their first bytes. nullptr with the reason in `error` when the bytes are not
// a clip we can play, or when its samples would take more than `maxBytes`;
// the length a file declares is checked before anything is allocated for it.
std::shared_ptr<AudioClip> DecodeAudioClip(std::string_view bytes, std::string& error,
                                           size_t maxBytes = std::numeric_limits<size_t>::max());

}  // namespace suntan
