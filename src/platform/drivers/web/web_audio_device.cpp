#include "platform/drivers/web/web_audio_device.h"

#include <emscripten.h>

#include <map>

namespace suntan {
namespace {

// The JavaScript half keeps the context, the decoded buffers and the playing
// voices in Module.suntanAudio; C++ refers to buffers and voices by number.
// The context itself is made at the player's first touch, click or key:
// making one holds the main thread some 50 ms (the browser opens its audio
// output), and before that gesture it could not play anyway. Until then
// buffers are made without it, encoded files wait to be decoded and loops
// wait to start. What the page reads of it (its context and voices) is
// quoted: the closure compiler renames every unquoted property.
// clang-format off
EM_JS(int, suntan_audio_open, (), {
  const AudioContext = window.AudioContext || window["webkitAudioContext"];
  if (!AudioContext || typeof AudioBuffer === "undefined") return 0;
  const audio = {"context": null, master: null, buffers: [], "voices": new Map(), nextVoice: 1, paused: false,
                 waiting: []};
  Module["suntanAudio"] = audio;
  audio.make = () => {
    if (audio["context"]) return true;
    try {
      audio["context"] = new AudioContext();
    } catch (e) {
      return false;
    }
    audio.master = audio["context"].createGain();
    audio.master.connect(audio["context"].destination);
    if (audio.paused) audio["context"].suspend().catch(() => {});
    const waiting = audio.waiting;
    audio.waiting = [];
    for (const go of waiting) go();
    return true;
  };
  // Browsers let a context run only after an input that counts as the
  // player's gesture; a touch counts when the finger lifts.
  const resume = () => {
    if (!audio.make() || audio.paused || audio["context"].state === "running") return;
    // Asking without a gesture only earns a warning in the console.
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    audio["context"].resume().catch(() => {});
  };
  for (const type of ["touchstart", "pointerdown", "pointerup", "touchend", "mousedown", "keydown"]) {
    document.addEventListener(type, resume, {capture: true, passive: true});
  }
  return 1;
});

EM_JS(int, suntan_audio_buffer, (const int16_t* samples, int frames, int channels, int rate), {
  const audio = Module["suntanAudio"];
  const buffer = new AudioBuffer({length: Math.max(1, frames), numberOfChannels: channels, sampleRate: rate});
  for (let c = 0; c < channels; ++c) {
    const out = buffer.getChannelData(c);
    for (let i = 0, at = (samples >> 1) + c; i < frames; ++i, at += channels) {
      out[i] = HEAP16[at] / 32768;
    }
  }
  audio.buffers.push({buffer, waiting: []});
  return audio.buffers.length;
});

// An Ogg Vorbis file for the browser's own decoder, once there is a context;
// voices started before it is done wait for it, and a file it cannot read
// plays nothing.
EM_JS(int, suntan_audio_encoded, (const uint8_t* bytes, int length, const char* name), {
  const audio = Module["suntanAudio"];
  const entry = {buffer: null, waiting: []};
  audio.buffers.push(entry);
  const file = HEAPU8.slice(bytes, bytes + length).buffer;
  const clip = UTF8ToString(name);
  const done = (buffer) => {
    entry.buffer = buffer;
    const waiting = entry.waiting;
    entry.waiting = [];
    for (const start of waiting) start();
  };
  const failed = (e) => {
    console.error("audio: the browser cannot decode '" + clip + "': " + (e && e.message ? e.message : e));
    entry.waiting = [];
    entry.failed = true;
  };
  const decode = () => {
    try {
      const decoding = audio["context"].decodeAudioData(file, done, failed);
      if (decoding && decoding.catch) decoding.catch(() => {});
    } catch (e) {
      failed(e);
    }
  };
  if (audio["context"]) {
    decode();
  } else {
    audio.waiting.push(decode);
  }
  return audio.buffers.length;
});

EM_JS(int, suntan_audio_play, (int buffer, float gain, float pitch, int loop), {
  const audio = Module["suntanAudio"];
  if (!loop && (!audio["context"] || audio["context"].state !== "running")) return 0;
  const entry = audio.buffers[buffer - 1];
  if (!entry || entry.failed) return 0;
  const id = audio.nextVoice++;
  const voice = {source: null, volume: null, gain};
  audio["voices"].set(id, voice);
  const start = () => {
    if (audio["voices"].get(id) !== voice) return;  // stopped while it waited
    const source = audio["context"].createBufferSource();
    source.buffer = entry.buffer;
    source.playbackRate.value = pitch;
    source.loop = !!loop;
    source.connect(voice.volume);
    voice.source = source;
    source.onended = () => {
      voice.volume.disconnect();
      audio["voices"].delete(id);
    };
    source.start();
  };
  const connect = () => {
    if (audio["voices"].get(id) !== voice) return;
    voice.volume = audio["context"].createGain();
    voice.volume.gain.value = voice.gain;
    voice.volume.connect(audio.master);
    if (entry.buffer) {
      start();
    } else {
      entry.waiting.push(start);
    }
  };
  if (audio["context"]) {
    connect();
  } else {
    audio.waiting.push(connect);
  }
  return id;
});

EM_JS(void, suntan_audio_stop, (int voice), {
  const playing = Module["suntanAudio"]["voices"].get(voice);
  if (!playing) return;
  Module["suntanAudio"]["voices"].delete(voice);
  if (playing.source) {
    playing.source.onended = null;
    playing.source.stop();
  }
  if (playing.volume) playing.volume.disconnect();
});

EM_JS(void, suntan_audio_gain, (int voice, float gain), {
  const playing = Module["suntanAudio"]["voices"].get(voice);
  if (!playing) return;
  playing.gain = gain;
  if (playing.volume) playing.volume.gain.value = gain;
});

EM_JS(int, suntan_audio_playing, (int voice), {
  return Module["suntanAudio"]["voices"].has(voice) ? 1 : 0;
});

EM_JS(void, suntan_audio_pause, (int paused), {
  const audio = Module["suntanAudio"];
  audio.paused = !!paused;
  if (!audio["context"]) return;
  if (paused) {
    audio["context"].suspend().catch(() => {});
  } else if (navigator.userActivation === undefined || navigator.userActivation.hasBeenActive) {
    audio["context"].resume().catch(() => {});
  }
});
// clang-format on

class WebAudioDevice final : public AudioDevice {
 public:
  bool audible() const override { return true; }

  int Play(const std::shared_ptr<const AudioClip>& clip, float gain, float pitch,
           bool loop) override {
    // An encoded clip needs no samples, but it still needs a positive channel count. The 0
    // answered here means no voice, and IsPlaying reports it as not playing.
    if (!clip || (clip->samples.empty() && clip->encoded.empty()) || clip->channels <= 0 ||
        pitch <= 0.0f)
      return 0;
    return suntan_audio_play(BufferFor(clip), gain, pitch, loop ? 1 : 0);
  }
  void Stop(int voice) override { suntan_audio_stop(voice); }
  void SetGain(int voice, float gain) override { suntan_audio_gain(voice, gain); }
  bool IsPlaying(int voice) const override { return voice > 0 && suntan_audio_playing(voice); }
  void SetPaused(bool paused) override { suntan_audio_pause(paused ? 1 : 0); }
  // The browser mixes and ends the voices by itself, so there is nothing to advance per frame.
  void Update(double) override {}

 private:
  struct Buffer {
    std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
    int id = 0;
  };

  // Uploads a clip once and answers the same number from then on, even if the browser fails to
  // decode it later. Encoded bytes win over samples when a clip has both.
  int BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    const auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.id;
    const int id =
        clip->encoded.empty()
            ? suntan_audio_buffer(clip->samples.data(), static_cast<int>(clip->frameCount()),
                                  clip->channels, clip->sampleRate)
            : suntan_audio_encoded(reinterpret_cast<const uint8_t*>(clip->encoded.data()),
                                   static_cast<int>(clip->encoded.size()), clip->name.c_str());
    buffers_.emplace(clip.get(), Buffer{clip, id});
    return id;
  }

  std::map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenWebAudioDevice() {
  if (!suntan_audio_open()) return nullptr;
  return std::make_unique<WebAudioDevice>();
}

}  // namespace suntan
