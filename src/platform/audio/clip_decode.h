#pragma once

// What DecodeAudioClip's parts share inside the audio folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace suntan {

// The limits every clip file is held to (audio_clip.h), with the reason.
bool FormatWithinLimits(int channels, int sampleRate, std::string& error);
// Checked before the samples are allocated, on what the file declares.
bool LengthWithinLimits(int channels, uint64_t frames, size_t maxBytes, std::string& error);

// An Ogg Vorbis file as a clip. The build picks one of two: decoded here with
// Debian's vorbisfile (vorbis_decode.cpp), or kept whole for the browser's
// own decoder (vorbis_decode_page.cpp).
std::shared_ptr<AudioClip> DecodeVorbis(std::string_view bytes, std::string& error,
                                        size_t maxBytes);

}  // namespace suntan
