#include "platform/audio/clip_decode.h"

namespace suntan {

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
  clip->encoded = std::string(bytes);
  clip->encodedFrames = size_t(info.frames);
  return clip;
}

}  // namespace suntan
