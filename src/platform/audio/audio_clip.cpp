#include "platform/audio/audio_clip.h"

#include <climits>
#include <cstring>

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_MAX_CHANNELS 2
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <stb/stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
// stb_vorbis leaves these short macro names defined.
#undef L
#undef C
#undef R

namespace suntan {
namespace {

uint32_t ReadLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t ReadLe16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint16_t(b[0] | b[1] << 8);
}

bool WithinLimits(int channels, int sampleRate, size_t frames, std::string& error) {
  if (channels < 1 || channels > kMaxClipChannels) {
    error = "a clip must be mono or stereo, not " + std::to_string(channels) + " channels";
    return false;
  }
  if (sampleRate < 8000 || sampleRate > 192000) {
    error = "unsupported sample rate " + std::to_string(sampleRate);
    return false;
  }
  if (double(frames) / sampleRate > kMaxClipSeconds) {
    error = "a clip may last at most ten minutes";
    return false;
  }
  if (frames == 0) {
    error = "the clip holds no samples";
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string& error) {
  if (bytes.size() < 12 || bytes.substr(8, 4) != "WAVE") {
    error = "not a WAVE file";
    return nullptr;
  }
  int channels = 0, sampleRate = 0, bits = 0, format = 0;
  std::string_view data;
  bool haveFormat = false, haveData = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const size_t size = ReadLe32(bytes.data() + at + 4);
    const size_t body = at + 8;
    if (size > bytes.size() - body) {
      error = "chunk '" + std::string(id) + "' runs past the end of the file";
      return nullptr;
    }
    if (id == "fmt ") {
      if (size < 16) {
        error = "format chunk too short";
        return nullptr;
      }
      format = ReadLe16(bytes.data() + body);
      channels = ReadLe16(bytes.data() + body + 2);
      sampleRate = int(ReadLe32(bytes.data() + body + 4));
      bits = ReadLe16(bytes.data() + body + 14);
      haveFormat = true;
    } else if (id == "data") {
      data = bytes.substr(body, size);
      haveData = true;
    }
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) {
    error = haveFormat ? "no data chunk" : "no format chunk";
    return nullptr;
  }
  if (format != 1 || (bits != 8 && bits != 16)) {
    error = "only 8- and 16-bit PCM WAVE files are played";
    return nullptr;
  }
  const size_t bytesPerSample = size_t(bits / 8);
  if (channels < 1) {
    error = "the clip has no channels";
    return nullptr;
  }
  const size_t frames = data.size() / (bytesPerSample * size_t(channels));
  if (!WithinLimits(channels, sampleRate, frames, error)) return nullptr;

  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = sampleRate;
  clip->channels = channels;
  clip->samples.resize(frames * size_t(channels));
  for (size_t i = 0; i < clip->samples.size(); ++i) {
    const char* p = data.data() + i * bytesPerSample;
    clip->samples[i] = bits == 16 ? int16_t(ReadLe16(p))
                                  : int16_t((int(static_cast<unsigned char>(*p)) - 128) << 8);
  }
  return clip;
}

std::shared_ptr<AudioClip> DecodeVorbis(std::string_view bytes, std::string& error) {
  if (bytes.size() > size_t(INT_MAX)) {
    error = "the file is too large";
    return nullptr;
  }
  int vorbisError = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              int(bytes.size()), &vorbisError, nullptr);
  if (!vorbis) {
    error = "not a readable Ogg Vorbis stream (error " + std::to_string(vorbisError) + ")";
    return nullptr;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  const unsigned frames = stb_vorbis_stream_length_in_samples(vorbis);
  std::shared_ptr<AudioClip> clip;
  if (WithinLimits(info.channels, int(info.sample_rate), frames, error)) {
    clip = std::make_shared<AudioClip>();
    clip->sampleRate = int(info.sample_rate);
    clip->channels = info.channels;
    clip->samples.resize(size_t(frames) * size_t(info.channels));
    const int got = stb_vorbis_get_samples_short_interleaved(
        vorbis, info.channels, clip->samples.data(), int(clip->samples.size()));
    clip->samples.resize(size_t(got) * size_t(info.channels));
    if (got <= 0) {
      error = "the Ogg Vorbis stream holds no samples";
      clip.reset();
    }
  }
  stb_vorbis_close(vorbis);
  return clip;
}

}  // namespace

std::shared_ptr<AudioClip> DecodeAudioClip(std::string_view bytes, std::string& error) {
  if (bytes.substr(0, 4) == "RIFF") return DecodeWav(bytes, error);
  if (bytes.substr(0, 4) == "OggS") return DecodeVorbis(bytes, error);
  error = "not a WAVE or Ogg Vorbis file";
  return nullptr;
}

}  // namespace suntan
