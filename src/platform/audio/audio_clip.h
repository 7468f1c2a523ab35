#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace suntan {

// A sound decoded once into 16-bit samples, interleaved by channel; shared by
// every source that plays it. In the browser an Ogg Vorbis clip keeps its
// file instead (`encoded`), for the browser's own decoder, with the length
// its last page declares.
struct AudioClip {
  std::string name;
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  std::string encoded;
  size_t encodedFrames = 0;

  size_t frameCount() const {
    if (!encoded.empty()) return encodedFrames;
    return channels > 0 ? samples.size() / channels : 0;
  }
  double length() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
  // What it holds in memory, or will once the browser has decoded it (as
  // 32-bit floats).
  size_t memoryBytes() const {
    return samples.size() * sizeof(int16_t) + encoded.size() +
           encodedFrames * size_t(channels) * sizeof(float);
  }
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

// What an Ogg Vorbis file's pages say of it, read without decoding: the
// channels and rate of its identification header and the sample count of
// its last page. False, with the reason, when its pages do not hold together.
struct OggVorbisInfo {
  int channels = 0;
  int sampleRate = 0;
  uint64_t frames = 0;
};
bool ReadOggVorbisInfo(std::string_view bytes, OggVorbisInfo& info, std::string& error);

}  // namespace suntan
