// A sound file (Ogg Vorbis or WAVE) as the clip loader reads it.
#include <string>

#include "fuzz_support.h"
#include "platform/audio/audio_clip.h"
#include "platform/content/asset_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto clip =
      suntan::DecodeAudioClip(suntan::fuzz::Text(data, size), error, suntan::kDefaultContentBudget);
  if (!clip) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (clip->channels < 1 || clip->channels > suntan::kMaxClipChannels || clip->samples.empty() ||
      clip->samples.size() % size_t(clip->channels) != 0 ||
      clip->frameCount() > suntan::kMaxClipFrames)
    __builtin_trap();
  return 0;
}
