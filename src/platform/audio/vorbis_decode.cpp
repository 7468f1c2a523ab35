// Ogg Vorbis clips decoded with Debian's reference decoder: clips are content
// a player may swap.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/audio/clip_decode.h"

namespace suntan {
namespace {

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
    if (offset < -from || offset > size - from) return -1;
    reader.at = static_cast<size_t>(from + offset);
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->at); }
};

class VorbisFile {
 public:
  explicit VorbisFile(std::string_view bytes) : reader_{bytes} {}
  ~VorbisFile() {
    if (open_) ov_clear(&file_);
  }
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;

  int Open() {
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

}  // namespace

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
  if (!FormatWithinLimits(channels, rate > INT_MAX ? INT_MAX : int(rate), error)) return nullptr;
  // The length is what the last page says; a stream that says more than it
  // holds is cut where its sound ends, one that says less where it said.
  const ogg_int64_t declared = ov_pcm_total(vorbis.get(), -1);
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
    const long read = ov_read(vorbis.get(), chunk, int(std::min(wanted - pcm.size(), sizeof chunk)),
                              0, 2, 1, &section);
    if (read == 0) break;
    if (read == OV_HOLE && ++holes < 64) continue;
    if (read < 0) {
      error = "the Ogg Vorbis stream is damaged " +
              std::string(read == OV_HOLE ? "in too many places" : "past its headers");
      return nullptr;
    }
    const vorbis_info* now = ov_info(vorbis.get(), section);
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

}  // namespace suntan
