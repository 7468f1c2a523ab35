#include "platform/audio/audio_clip.h"

#include "platform/audio/clip_decode.h"

#include <climits>
#include <cstring>

#include <algorithm>

namespace suntan {
namespace {

// Built byte by byte, so neither the alignment of `p` nor the machine's byte order matters: 44 AC
// 00 00 (hex) gives 44100. The caller makes sure four bytes are there.
uint32_t ReadLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t ReadLe16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint16_t(b[0] | b[1] << 8);
}

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string& error, size_t maxBytes) {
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
  if (!FormatWithinLimits(channels, sampleRate, error) ||
      !LengthWithinLimits(channels, frames, maxBytes, error))
    return nullptr;
  if (frames == 0) {
    error = "the data chunk holds no samples";
    return nullptr;
  }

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

}  // namespace

bool FormatWithinLimits(int channels, int sampleRate, std::string& error) {
  if (channels < 1 || channels > kMaxClipChannels) {
    error = "a clip must be mono or stereo, not " + std::to_string(channels) + " channels";
    return false;
  }
  // A WAVE rate too large for int arrives here negative and fails the lower bound.
  if (sampleRate < 8000 || sampleRate > 192000) {
    error = "unsupported sample rate " + std::to_string(sampleRate);
    return false;
  }
  return true;
}

// Checked before the samples are allocated, on what the file declares.
bool LengthWithinLimits(int channels, uint64_t frames, size_t maxBytes, std::string& error) {
  // Tested first, so that the multiplication below works on a bounded count and cannot overflow.
  if (frames > kMaxClipFrames) {
    error = "the clip declares " + std::to_string(frames) +
            " samples a channel, more than ten minutes at 48 kHz";
    return false;
  }
  // Two bytes a sample: one second of stereo at 48 kHz takes 48000 * 2 * 2 = 192000 bytes.
  if (frames * uint64_t(channels) * sizeof(int16_t) > maxBytes) {
    error = "the decoded clip would take more than the " + std::to_string(maxBytes >> 20) +
            " MB of memory left to content";
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> DecodeAudioClip(std::string_view bytes, std::string& error,
                                           size_t maxBytes) {
  // substr returns what there is on input under four bytes, so short or empty input falls through
  // to the error.
  if (bytes.substr(0, 4) == "RIFF") return DecodeWav(bytes, error, maxBytes);
  if (bytes.substr(0, 4) == "OggS") return DecodeVorbis(bytes, error, maxBytes);
  error = "not a WAVE or Ogg Vorbis file";
  return nullptr;
}

bool ReadOggVorbisInfo(std::string_view bytes, OggVorbisInfo& info, std::string& error) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  size_t at = 0;
  bool first = true;
  uint32_t serial = 0;
  info = {};
  while (at < bytes.size()) {
    // 27 bytes are the fixed part of a page header; the reads up to offset 26 depend on this test.
    if (bytes.size() - at < 27 || bytes.substr(at, 4) != "OggS") {
      error = "not a readable Ogg Vorbis stream: a page is cut short or damaged";
      return false;
    }
    const size_t segments = byte(at + 26);
    if (bytes.size() - at - 27 < segments) {
      error = "not a readable Ogg Vorbis stream: a page is cut short";
      return false;
    }
    size_t body = 0;
    // The segment table adds up to the body size: entries 255, 255 and 40 make 550 bytes.
    for (size_t i = 0; i < segments; ++i) body += byte(at + 27 + i);
    const size_t start = at + 27 + segments;
    if (bytes.size() - start < body) break;  // a last page cut short: the pages before count
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | byte(at + 6 + size_t(i));
    const uint32_t pageSerial = ReadLe32(bytes.data() + at + 14);
    if (first) {
      // The identification header takes 30 bytes, which also covers the reads at offsets 11 to 15.
      if (body < 30 || bytes.substr(start, 7) != "\x01vorbis") {
        error = "not a readable Ogg Vorbis stream: the Ogg stream holds no Vorbis sound";
        return false;
      }
      info.channels = byte(start + 11);
      const uint32_t rate = ReadLe32(bytes.data() + start + 12);
      info.sampleRate = rate > uint32_t(INT_MAX) ? INT_MAX : int(rate);
      serial = pageSerial;
      first = false;
    } else if (pageSerial == serial && granule != ~uint64_t{0}) {
      // Each later page of the same stream overwrites the count, so the last one gives the length.
      // All bits set marks a page on which no packet ends, so it carries no count.
      info.frames = granule;
    }
    at = start + body;
  }
  // Reached with empty input, or when the body of the first page is cut short.
  if (first) {
    error = "not a readable Ogg Vorbis stream: it holds no page";
    return false;
  }
  return true;
}

}  // namespace suntan
