/*
 * Turns the bytes of a sound file into a clip. The first four bytes choose the WAVE or the Ogg
 * Vorbis path; both check channels, rate and length against the limits before the clip is filled,
 * and on failure return null with the reason in `error`. WAVE data becomes 16-bit samples
 * directly. Vorbis is decoded through vorbisfile on native builds, while the Emscripten build
 * keeps the encoded bytes and reads just the page headers for rate, channels and length.
 */
#include "platform/audio/audio_clip.h"

#include <climits>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <vorbis/vorbisfile.h>
#endif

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

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string& error, size_t maxBytes) {
  if (bytes.size() < 12 || bytes.substr(8, 4) != "WAVE") {
    error = "not a WAVE file";
    return nullptr;
  }
  int channels = 0, sampleRate = 0, bits = 0, format = 0;
  std::string_view data;
  bool haveFormat = false, haveData = false;
  size_t at = 12;
  // Takes the chunks in whatever order they come and skips unknown ones; fewer than eight bytes
  // left over cannot hold a chunk header and are ignored.
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const size_t size = ReadLe32(bytes.data() + at + 4);
    const size_t body = at + 8;
    // `body` is at most the file size here, so the subtraction cannot wrap, as an addition to a
    // huge declared size could.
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
    // Chunks start on even offsets: a size of 5 is followed by one padding byte.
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
  // Comes before the division below, which a count of 0 would break.
  if (channels < 1) {
    error = "the clip has no channels";
    return nullptr;
  }
  // A partial last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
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
    // 8-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
    // 32512.
    clip->samples[i] = bits == 16 ? int16_t(ReadLe16(p))
                                  : int16_t((int(static_cast<unsigned char>(*p)) - 128) << 8);
  }
  return clip;
}

#ifndef __EMSCRIPTEN__
// vorbisfile reads the clip through these, from memory.
struct MemoryReader {
  std::string_view bytes;
  size_t at = 0;

  static size_t Read(void* to, size_t size, size_t count, void* self) {
    auto& reader = *static_cast<MemoryReader*>(self);
    if (size == 0) return 0;
    const size_t items = std::min(count, (reader.bytes.size() - reader.at) / size);
    std::memcpy(to, reader.bytes.data() + reader.at, items * size);
    reader.at += items * size;
    return items;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto& reader = *static_cast<MemoryReader*>(self);
    const auto size = static_cast<ogg_int64_t>(reader.bytes.size());
    const ogg_int64_t from = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.at)
                                                  : size;
    // The target must lie between 0 and the size, the end included; a refused seek leaves the
    // position as it was.
    if (offset < -from || offset > size - from) return -1;
    reader.at = static_cast<size_t>(from + offset);
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->at); }
};

// Owns the vorbisfile state and the reader it draws from. The open file keeps a pointer to
// `reader_`, so a copy would still read through the old object; copying is therefore disabled.
class VorbisFile {
 public:
  explicit VorbisFile(std::string_view bytes) : reader_{bytes} {}
  ~VorbisFile() {
    if (open_) ov_clear(&file_);
  }
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;

  int Open() {
    // No close callback: the bytes belong to the caller and must outlive this object.
    const ov_callbacks callbacks{MemoryReader::Read, MemoryReader::Seek, nullptr,
                                 MemoryReader::Tell};
    const int status = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks);
    open_ = status == 0;
    return status;
  }
  OggVorbis_File* get() { return &file_; }

 private:
  MemoryReader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
};

std::string VorbisProblem(int status, std::string_view bytes) {
  // A file cut short inside its headers reads as no Vorbis at all.
  const bool vorbis = bytes.substr(0, 64).find("\x01vorbis") != std::string_view::npos;
  switch (status) {
    // A Vorbis marker in the first 64 bytes tells a damaged Vorbis file from an Ogg file of
    // another kind.
    case OV_ENOTVORBIS:
      return vorbis ? "its Vorbis headers are cut short or damaged"
                    : "the Ogg stream holds no Vorbis sound";
    case OV_EVERSION:
      return "a Vorbis version this game does not read";
    case OV_EBADHEADER:
      return "its Vorbis headers are damaged";
    case OV_EREAD:
    case OV_EFAULT:
      return "the file ends inside its headers";
    default:
      return "the stream is damaged (vorbisfile error " + std::to_string(status) + ")";
  }
}

std::shared_ptr<AudioClip> DecodeVorbis(std::string_view bytes, std::string& error,
                                        size_t maxBytes) {
  VorbisFile vorbis(bytes);
  if (const int status = vorbis.Open(); status != 0) {
    error = "not a readable Ogg Vorbis stream: " + VorbisProblem(status, bytes);
    return nullptr;
  }
  const vorbis_info* info = ov_info(vorbis.get(), -1);
  if (!info) {
    error = "not a readable Ogg Vorbis stream: it has no stream information";
    return nullptr;
  }
  const int channels = info->channels;
  const long rate = info->rate;
  // A rate beyond int becomes INT_MAX, which the limit rejects, so the plain cast further down
  // only sees rates that fit.
  if (!FormatWithinLimits(channels, rate > INT_MAX ? INT_MAX : int(rate), error)) return nullptr;
  // The length is what the last page says; a stream that says more than it
  // holds is cut where its sound ends, one that says less where it said.
  const ogg_int64_t declared = ov_pcm_total(vorbis.get(), -1);
  // A negative total is an error code and must be turned away before the cast to unsigned below.
  if (declared <= 0) {
    error = declared == 0 ? "the Ogg Vorbis stream is cut short: no whole page of sound follows "
                            "its headers"
                          : "the Ogg Vorbis stream gives no length it can be played to: it is cut "
                            "short or its last page is damaged";
    return nullptr;
  }
  if (!LengthWithinLimits(channels, uint64_t(declared), maxBytes, error)) return nullptr;

  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = int(rate);
  clip->channels = channels;
  // Grown as the sound is decoded, up to what the file declares: a small
  // file that declares ten minutes costs what it holds.
  const size_t wanted = size_t(declared) * size_t(channels) * sizeof(int16_t);
  std::vector<char> pcm;
  char chunk[1 << 14];
  int holes = 0;
  while (pcm.size() < wanted) {
    int section = 0;
    // Asks for no more than is still wanted, as little-endian (0), 2-byte, signed (1) samples.
    const long read = ov_read(vorbis.get(), chunk, int(std::min(wanted - pcm.size(), sizeof chunk)),
                              0, 2, 1, &section);
    if (read == 0) break;
    // A hole is a gap in the data, and decoding can go on after it: 63 are passed over, and the
    // 64th ends the decode with an error.
    if (read == OV_HOLE && ++holes < 64) continue;
    if (read < 0) {
      error = "the Ogg Vorbis stream is damaged " +
              std::string(read == OV_HOLE ? "in too many places" : "past its headers");
      return nullptr;
    }
    const vorbis_info* now = ov_info(vorbis.get(), section);
    // Chained streams can change format midway; another channel count would upset the interleaving
    // of the samples after it.
    if (!now || now->channels != channels) {
      error = "the Ogg Vorbis stream changes its number of channels";
      return nullptr;
    }
    pcm.insert(pcm.end(), chunk, chunk + read);
  }
  const size_t frames = pcm.size() / (sizeof(int16_t) * size_t(channels));
  if (frames == 0) {
    error = "the Ogg Vorbis stream is cut short before its first sound";
    return nullptr;
  }
  clip->samples.resize(frames * size_t(channels));
  std::memcpy(clip->samples.data(), pcm.data(), clip->samples.size() * sizeof(int16_t));
  return clip;
}

#else
// The browser decodes the file itself when the clip first plays; what is
// checked here is what the file declares.
std::shared_ptr<AudioClip> DecodeVorbis(std::string_view bytes, std::string& error,
                                        size_t maxBytes) {
  OggVorbisInfo info;
  if (!ReadOggVorbisInfo(bytes, info, error)) return nullptr;
  if (!FormatWithinLimits(info.channels, info.sampleRate, error)) return nullptr;
  if (info.frames == 0) {
    error = "the Ogg Vorbis stream is cut short: no whole page of sound follows its headers";
    return nullptr;
  }
  // Decoded, the browser holds 32-bit floats: twice what 16-bit samples take.
  if (!LengthWithinLimits(info.channels, info.frames, maxBytes / 2, error)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = info.sampleRate;
  clip->channels = info.channels;
  // Copied, so the clip does not depend on the caller's bytes; `samples` is left unfilled on this
  // path.
  clip->encoded = std::string(bytes);
  clip->encodedFrames = size_t(info.frames);
  return clip;
}
#endif

}  // namespace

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
