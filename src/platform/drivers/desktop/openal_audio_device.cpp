/*
 * Plays clips through OpenAL on a fixed pool of sources. Play takes a source that is neither
 * playing nor paused, attaches the clip's buffer and returns a voice id; later calls turn that id
 * back into a source and ignore it once the source has gone to another sound. OpenAL calls act on
 * the current context, so the device object is built only after its context has been made current.
 */
#include "platform/drivers/desktop/openal_audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <map>

namespace suntan {
namespace {

constexpr int kSourceCount = 24;

class OpenAlAudioDevice final : public AudioDevice {
 public:
  OpenAlAudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    alGenSources(kSourceCount, sources_.data());
  }
  ~OpenAlAudioDevice() override {
    // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a
    // source, and both need the context to be current.
    alSourceStopv(kSourceCount, sources_.data());
    alDeleteSources(kSourceCount, sources_.data());
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  bool audible() const override { return true; }

  int Play(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch,
           bool loop) override {
    // 0 is never a valid voice id, so callers can pass it on to Stop or SetGain without effect.
    if (!clip || clip->samples.empty() || pitch <= 0.0f) return 0;
    const int slot = FreeSlot();
    if (slot < 0) return 0;
    const ALuint source = sources_[slot];
    alSourcei(source, AL_BUFFER, ALint(BufferFor(clip)));
    alSourcef(source, AL_GAIN, gain);
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcePlay(source);
    // The new generation makes ids from the slot's earlier sounds stale. The wrap keeps the
    // largest id at 999999 * 24 + 24 = 24000000, which fits an int.
    generation_[slot] = (generation_[slot] + 1) % 1000000;
    return VoiceId(slot);
  }

  void Stop(int voice) override {
    if (const int slot = SlotOf(voice); slot >= 0) alSourceStop(sources_[slot]);
  }
  void SetGain(int voice, float gain) override {
    if (const int slot = SlotOf(voice); slot >= 0) alSourcef(sources_[slot], AL_GAIN, gain);
  }
  bool IsPlaying(int voice) const override {
    const int slot = SlotOf(voice);
    return slot >= 0 && Busy(slot);
  }
  void SetPaused(bool paused) override {
    if (paused == paused_) return;
    paused_ = paused;
    for (int slot = 0; slot < kSourceCount; ++slot) {
      ALint state = 0;
      alGetSourcei(sources_[slot], AL_SOURCE_STATE, &state);
      // Sources that have stopped match neither test, so resuming does not replay finished sounds.
      if (paused && state == AL_PLAYING) alSourcePause(sources_[slot]);
      if (!paused && state == AL_PAUSED) alSourcePlay(sources_[slot]);
    }
  }
  void Update(double) override {}

 private:
  struct Buffer {
    std::shared_ptr<const AudioClip> clip;  // keeps the key's address alive
    ALuint id = 0;
  };

  bool Busy(int slot) const {
    ALint state = 0;
    alGetSourcei(sources_[slot], AL_SOURCE_STATE, &state);
    // Paused counts as busy, so a new sound cannot take the source of a voice waiting to resume.
    return state == AL_PLAYING || state == AL_PAUSED;
  }
  int FreeSlot() const {
    for (int slot = 0; slot < kSourceCount; ++slot)
      if (!Busy(slot)) return slot;
    return -1;
  }
  // Slot 3 in generation 2 gives 2 * 24 + 3 + 1 = 52; SlotOf(52) finds (52 - 1) % 24 = 3 and
  // rebuilds 52 to confirm it. After the slot's next Play the id is 76, so 52 yields -1.
  int VoiceId(int slot) const { return generation_[slot] * kSourceCount + slot + 1; }
  int SlotOf(int voice) const {
    if (voice <= 0) return -1;
    const int slot = (voice - 1) % kSourceCount;
    return VoiceId(slot) == voice ? slot : -1;
  }
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    // Samples are uploaded once per clip and the buffer is kept until the device is destroyed.
    if (it != buffers_.end()) return it->second.id;
    Buffer buffer{clip, 0};
    alGenBuffers(1, &buffer.id);
    alBufferData(buffer.id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->samples.data(), ALsizei(clip->samples.size() * sizeof(int16_t)),
                 clip->sampleRate);
    return buffers_.emplace(clip.get(), std::move(buffer)).first->second.id;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::array<ALuint, kSourceCount> sources_{};
  std::array<int, kSourceCount> generation_{};
  std::map<const AudioClip*, Buffer> buffers_;
  bool paused_ = false;
};

}  // namespace

namespace {

// The sound libraries print their search for a card to stderr; a machine
// without one is normal for us and gets one line of our own instead.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDERR_FILENO);
      close(devnull);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSystemAudioDevice(std::string& why) {
  // Lives until the function returns, so stderr is silenced for both the device and context
  // attempts, on every path.
  const QuietStderr quiet;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    why = "no sound device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    // A context that was created but could not be made current must be destroyed before its device
    // is closed.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    why = "the sound device refused a context";
    return nullptr;
  }
  return std::make_unique<OpenAlAudioDevice>(device, context);
}

}  // namespace suntan
