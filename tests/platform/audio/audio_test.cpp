/*
 * Checks sound from encoded bytes to playing voices: clips are built in memory or read from disk,
 * decoded, and played through a mixer on devices that make no sound. The decoding tests compare
 * the result or the error text with what the bytes were built to say, including streams whose
 * declared length is false. The mixer tests move time only by calling Update, so the length of a
 * voice is exact arithmetic. The device tests keep a reference to a device that the mixer owns,
 * and read from it which voices play and how loud they are. The last tests drive the mixer through
 * a component that finds it as a runtime service.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "../content/temp_content.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/content/asset_store.h"
#include "platform/core/runtime.h"
#include "support/ogg_fixture.h"

namespace suntan::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

void PutLe(std::string& out, uint32_t value, int bytes) {
  // Low byte first, as WAVE fields are stored: 256 in two bytes is 00 01. `bytes` must not pass 4,
  // since a shift by 32 or more is undefined for a 32-bit value.
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A PCM WAVE file of `frames` frames; samples count up from 0.
std::string Wav(int channels, int bits, int rate, int frames) {
  std::string data;
  // Samples are interleaved, so i runs over frames times channels. In 16 bits the step of 256
  // makes sample 1 read as 256, and the values wrap after 256 samples.
  for (int i = 0; i < frames * channels; ++i)
    PutLe(data, uint32_t(i * (bits == 8 ? 1 : 256)), bits / 8);
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8 bytes: the 44-byte header less 8 is 36. Ten mono 16-bit
  // frames give 20 bytes of data, a size field of 56 and a file of 64 bytes.
  PutLe(out, uint32_t(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, uint32_t(channels), 2);
  PutLe(out, uint32_t(rate), 4);
  PutLe(out, uint32_t(rate * channels * bits / 8), 4);
  PutLe(out, uint32_t(channels * bits / 8), 2);
  PutLe(out, uint32_t(bits), 2);
  out += "data";
  PutLe(out, uint32_t(data.size()), 4);
  return out + data;
}

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// in the checks made on the bytes. Binary mode keeps line-end bytes as they are.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(AudioClipTest, DecodesPcmWaveAndOggVorbis) {
  std::string error;
  const auto mono = DecodeAudioClip(Wav(1, 16, 22050, 2205), error);
  ASSERT_NE(mono, nullptr) << error;
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->frameCount(), 2205u);
  EXPECT_NEAR(mono->length(), 0.1, 1e-9);
  EXPECT_EQ(mono->samples[1], 256);

  const auto stereo8 = DecodeAudioClip(Wav(2, 8, 8000, 10), error);
  ASSERT_NE(stereo8, nullptr) << error;
  EXPECT_EQ(stereo8->channels, 2);
  // The first stored byte is 0, the lowest 8-bit value: (0 - 128) * 256 = -32768, the bottom of
  // the 16-bit range.
  EXPECT_EQ(stereo8->samples[0], -128 * 256);  // 8-bit WAVE is unsigned around 128

  const auto ogg = DecodeAudioClip(ReadFile(SUNTAN_TEST_DATA "/audio/beep.ogg"), error);
  ASSERT_NE(ogg, nullptr) << error;
  EXPECT_EQ(ogg->sampleRate, 22050);
  EXPECT_NEAR(ogg->length(), 0.25, 0.01);
}

TEST(AudioClipTest, RefusesWhatItCannotPlay) {
  std::string truncated = Wav(1, 16, 22050, 100);
  // The header still declares 200 bytes of data while 190 are left.
  truncated.resize(truncated.size() - 10);
  std::string tooManyChannels = Wav(6, 16, 22050, 10);
  const std::string ogg = ReadFile(SUNTAN_TEST_DATA "/audio/beep.ogg");
  // Each row breaks one thing, and its reason is only the part of the message that must appear.
  // The bare RIFF header is given its length, 12, because its zero bytes would otherwise end the
  // string early.
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"", "not a WAVE or Ogg Vorbis file"},
      {"\x89PNG\r\n\x1a\n", "not a WAVE or Ogg Vorbis file"},
      {truncated, "runs past the end"},
      {Wav(1, 24, 22050, 10), "8- and 16-bit"},
      {tooManyChannels, "mono or stereo"},
      {Wav(1, 16, 22050, 0), "no samples"},
      {Wav(1, 16, 100, 10), "sample rate"},
      {std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
      {ogg.substr(0, 60), "Ogg Vorbis"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(DecodeAudioClip(c.bytes, error), nullptr) << c.reason;
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
}

TEST(AudioClipTest, AnOggVorbisClipIsAsLongAsItsSoundAndNoLongerThanItDeclares) {
  using testing_support::EncodeOgg;
  using testing_support::WithLastGranule;
  const std::string ogg = EncodeOgg(2, 48000, 4800);
  std::string error;
  const auto whole = DecodeAudioClip(ogg, error);
  ASSERT_NE(whole, nullptr) << error;
  EXPECT_EQ(whole->channels, 2);
  EXPECT_EQ(whole->sampleRate, 48000);
  EXPECT_EQ(whole->frameCount(), 4800u);

  // A last granule below the encoded length trims the clip: 1000 of the 4800 frames are kept.
  const auto short_ = DecodeAudioClip(WithLastGranule(ogg, 1000), error);
  ASSERT_NE(short_, nullptr) << error;
  EXPECT_EQ(short_->frameCount(), 1000u);

  // Declaring a minute does not make a tenth of a second a minute long.
  const auto claimed = DecodeAudioClip(WithLastGranule(ogg, 60 * 48000), error);
  ASSERT_NE(claimed, nullptr) << error;
  // The declared 2880000 frames are only an upper limit. What the packets really hold decides the
  // length, with some room here for whole blocks past the 4800 frames encoded.
  EXPECT_LE(claimed->frameCount(), 8192u);
}

TEST(AudioClipTest, AnOggVorbisClipThatDeclaresTooMuchIsRefusedBeforeItsSamplesAreMade) {
  using namespace testing_support;
  const std::string ogg = EncodeOgg(1, 48000, 48000);
  // The first page mark is at 0, so the search from 4 finds the second page and the next search
  // the third. Cutting there keeps exactly the first two pages.
  const size_t headers = ogg.find("OggS", ogg.find("OggS", 4) + 4);
  // The length limit counts frames, not seconds: ten minutes at 48 kHz is 28800000 frames, so 599
  // seconds at 192 kHz, 115008000 frames, is refused although it is shorter than ten minutes. The
  // next row is over by a single frame. The memory row leaves one byte for each of its 100000
  // declared frames.
  const struct {
    std::string bytes;
    size_t maxBytes;
    const char* reason;
  } cases[] = {
      {WithLastGranule(WithRate(ogg, 192000), 599ull * 192000), SIZE_MAX,
       "more than ten minutes at 48 kHz"},
      {WithLastGranule(ogg, 600ull * 48000 + 1), SIZE_MAX, "more than ten minutes at 48 kHz"},
      {WithLastGranule(ogg, ~0ull >> 1), SIZE_MAX, "more than ten minutes"},
      {WithLastGranule(ogg, 100000), 100000, "memory left to content"},
      {WithRate(ogg, 1000), SIZE_MAX, "sample rate"},
      {ogg.substr(0, headers), SIZE_MAX, "cut short"},
      {ogg.substr(0, headers - 100), SIZE_MAX, "its Vorbis headers are cut short"},
      {ogg.substr(0, 40), SIZE_MAX, "not a readable Ogg Vorbis stream"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(DecodeAudioClip(c.bytes, error, c.maxBytes), nullptr) << c.reason;
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
}

// The browser build checks a clip by its pages alone before its own decoder
// sees it: what they say must be what the reference decoder finds.
TEST(AudioClipTest, TheOggPagesSayWhatTheDecoderFinds) {
  using namespace testing_support;
  const std::string ogg = EncodeOgg(2, 44100, 30000);
  std::string error;
  const auto clip = DecodeAudioClip(ogg, error);
  ASSERT_NE(clip, nullptr) << error;
  OggVorbisInfo info;
  ASSERT_TRUE(ReadOggVorbisInfo(ogg, info, error)) << error;
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.sampleRate, 44100);
  EXPECT_EQ(info.frames, clip->frameCount());

  // Reading the pages reports what they declare and sets no limit on length: this rate and frame
  // count are the ones DecodeAudioClip refuses above.
  ASSERT_TRUE(
      ReadOggVorbisInfo(WithLastGranule(WithRate(ogg, 192000), 599ull * 192000), info, error));
  EXPECT_EQ(info.sampleRate, 192000);
  EXPECT_EQ(info.frames, 599ull * 192000);
  for (const std::string& bad :
       {ogg.substr(0, 20), std::string("OggS") + std::string(40, '\0'), "x" + ogg}) {
    // The three inputs are cut inside the first page, have the page mark but only zeros after it,
    // and start one byte late. The mark must stand at byte 0; it is not searched for.
    EXPECT_FALSE(ReadOggVorbisInfo(bad, info, error));
    EXPECT_THAT(error, HasSubstr("not a readable Ogg Vorbis stream"));
  }
}

TEST(AudioClipTest, DamagedOggVorbisIsPlayedOrRefusedNeverACrash) {
  // Each byte of a real stream in turn, turned over: the sanitizer build
  // holds the decoder to it.
  const std::string ogg = testing_support::EncodeOgg(2, 22050, 3000);
  // Every seventh byte is turned over, each in a fresh copy, so that one damage never hides or
  // adds to another.
  for (size_t at = 0; at < ogg.size(); at += 7) {
    std::string damaged = ogg;
    damaged[at] = char(~damaged[at]);
    std::string error;
    const auto clip = DecodeAudioClip(damaged, error);
    if (!clip) {
      EXPECT_FALSE(error.empty()) << at;
    } else {
      // A damaged stream may still decode, but a damaged length must not make the clip much longer
      // than its 3000 real frames.
      EXPECT_LE(clip->frameCount(), 8192u) << at;
    }
  }
}

TEST(AudioClipTest, ClipsAreAssetsSharedByPathAndNamedByTheirFile) {
  TempContent files;
  files.Write("sounds/tick.wav", Wav(1, 16, 22050, 100));
  files.Write("sounds/broken.wav", "RIFF....WAVE");
  AssetStore store(files.folder());
  const auto clip = store.Load<AudioClip>("sounds/tick.wav");
  ASSERT_NE(clip, nullptr);
  // Equal pointers, not equal contents: the path is normalised before the lookup, so both
  // spellings reach one decoded clip.
  EXPECT_EQ(store.Load<AudioClip>("sounds/./tick.wav"), clip);
  EXPECT_EQ(SoundName(*clip), "tick");
  std::string error;
  // The file has the RIFF and WAVE marks and nothing after them, so it fails in the decoder, and
  // the store has to add the file's name to the error.
  EXPECT_EQ(store.Load<AudioClip>("sounds/broken.wav", error), nullptr);
  EXPECT_THAT(error, HasSubstr("broken.wav"));
}

class MixerTest : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so the clip can be filled here. 5000
  // mono samples at 10000 a second last 0.5 seconds.
  MixerTest() {
    clip->name = "sounds/squirt.ogg";
    clip->sampleRate = 10000;
    clip->channels = 1;
    clip->samples.assign(5000, 0);  // half a second
  }
  std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();
  Mixer mixer{std::make_unique<SilentAudioDevice>()};
};

TEST_F(MixerTest, AOneShotEndsAfterItsLengthAndALoopPlaysUntilStopped) {
  const int once = mixer.Play(clip, AudioGroup::Effects, 1, 1, false);
  const int fast = mixer.Play(clip, AudioGroup::Effects, 1, 2, false);
  const int loop = mixer.Play(clip, AudioGroup::Music, 1, 1, true);
  // At pitch 1 the clip lasts 0.5 seconds and at pitch 2 only 0.25, so 0.3 lies between the two
  // ends.
  mixer.Update(0.3);
  EXPECT_TRUE(mixer.IsPlaying(once));
  EXPECT_FALSE(mixer.IsPlaying(fast));  // twice the pitch, half the length
  mixer.SetPaused(true);
  mixer.Update(10);
  EXPECT_TRUE(mixer.IsPlaying(once));  // paused time does not count
  mixer.SetPaused(false);
  // Now 0.6 seconds have counted, past the 0.5 of the one-shot. Had the paused 10 seconds counted,
  // it would have ended before the check above.
  mixer.Update(0.3);
  EXPECT_FALSE(mixer.IsPlaying(once));
  EXPECT_TRUE(mixer.IsPlaying(loop));
  mixer.Stop(loop);
  EXPECT_FALSE(mixer.IsPlaying(loop));
  // Each start is listed once, in order, whatever has ended since; taking the list also empties
  // it.
  EXPECT_THAT(mixer.TakeStartedSounds(), ElementsAre("squirt", "squirt", "squirt"));
  EXPECT_TRUE(mixer.TakeStartedSounds().empty());
}

// Holds one entry in `gains` for each voice that plays, so the size of the map is the number of
// voices. Update does nothing, so a voice ends only through Stop.
class RecordingDevice final : public AudioDevice {
 public:
  bool audible() const override { return true; }
  int Play(const std::shared_ptr<const AudioClip>&, float gain, float, bool) override {
    // Ids start at 1, which leaves 0 free to mean that nothing was started.
    gains[++last] = gain;
    return last;
  }
  void Stop(int voice) override { gains.erase(voice); }
  // This also creates a missing entry: a gain set after Stop would make the voice count as playing
  // again.
  void SetGain(int voice, float gain) override { gains[voice] = gain; }
  bool IsPlaying(int voice) const override { return gains.count(voice) != 0; }
  void SetPaused(bool value) override { paused = value; }
  void Update(double) override {}
  std::map<int, float> gains;
  int last = 0;
  bool paused = false;
};

// The window's sound card opens on a worker and reaches the mixer a few
// frames in: the music the first scene started goes on there, at its volume
// and paused as the game is; the one-shots already played are not repeated.
TEST_F(MixerTest, ASoundCardThatArrivesLateTakesTheLoopsThatArePlaying) {
  mixer.SetGroupVolume(AudioGroup::Music, 0.5f);
  const int music = mixer.Play(clip, AudioGroup::Music, 0.8f, 1, true);
  const int effect = mixer.Play(clip, AudioGroup::Effects, 1, 1, false);
  mixer.SetPaused(true);
  auto card = std::make_unique<RecordingDevice>();
  // Taken before the move, because `card` is null afterwards. It stays valid while the mixer keeps
  // the device.
  RecordingDevice& seen = *card;
  mixer.UseDevice(std::move(card));
  EXPECT_TRUE(mixer.audible());
  ASSERT_EQ(seen.gains.size(), 1u);
  // The clip's volume times its group's: 0.8 * 0.5 = 0.4. The group volume was set before this
  // device existed, so the mixer must carry it over.
  EXPECT_FLOAT_EQ(seen.gains.begin()->second, 0.4f);
  EXPECT_TRUE(seen.paused);
  EXPECT_TRUE(mixer.IsPlaying(music));
  EXPECT_FALSE(mixer.IsPlaying(effect));
  // The id was given out while the old device was in use, and it must still reach the voice on the
  // new one.
  mixer.Stop(music);
  EXPECT_TRUE(seen.gains.empty());
}

// The page's music comes after the first frame: its loop, asked for while
// the clip is still empty (a device refuses that, as the browser's does),
// waits through other sounds and a change of device, and is heard once the
// clip is filled in; a one-shot of an empty clip is simply not heard.
TEST(MixerWaitTest, ALoopOfAClipThatHasNotComeStartsWhenItArrives) {
  class RefusesEmpty final : public AudioDevice {
   public:
    bool audible() const override { return true; }
    int Play(const std::shared_ptr<const AudioClip>& clip, float gain, float, bool) override {
      // Returning 0 tells the mixer that no voice was started.
      if (clip->frameCount() == 0) return 0;
      gains[++last] = gain;
      return last;
    }
    void Stop(int voice) override { gains.erase(voice); }
    void SetGain(int voice, float gain) override { gains[voice] = gain; }
    bool IsPlaying(int voice) const override { return gains.count(voice) != 0; }
    void SetPaused(bool) override {}
    void Update(double) override {}
    std::map<int, float> gains;
    int last = 0;
  };
  Mixer mixer(std::make_unique<SilentAudioDevice>());
  auto late = std::make_shared<AudioClip>();
  auto sound = std::make_shared<AudioClip>();
  sound->sampleRate = 100;
  sound->channels = 1;
  sound->samples.assign(10, 0);
  mixer.SetGroupVolume(AudioGroup::Music, 0.5f);
  const int music = mixer.Play(late, AudioGroup::Music, 0.8f, 1, true);
  auto device = std::make_unique<RefusesEmpty>();
  RefusesEmpty& seen = *device;
  mixer.UseDevice(std::move(device));
  // A refused one-shot gives the caller 0 and does not wait, unlike the loop above.
  EXPECT_EQ(mixer.Play(late, AudioGroup::Effects, 1, 1, false), 0);
  const int effect = mixer.Play(sound, AudioGroup::Effects, 1, 1, false);
  EXPECT_TRUE(mixer.IsPlaying(music));
  // The one voice is the effect. The loop counts as playing for the mixer although the device has
  // no voice for it yet.
  EXPECT_EQ(seen.gains.size(), 1u);
  mixer.StartArrivedClips();  // nothing has come yet
  EXPECT_EQ(seen.gains.size(), 1u);
  *late = *sound;
  // The assignment above fills the very object the waiting loop was started with; a new clip under
  // another pointer would not be noticed.
  mixer.StartArrivedClips();
  ASSERT_EQ(seen.gains.size(), 2u);
  // Voice ids only grow, so the last entry of the map is the voice started latest, the loop.
  EXPECT_FLOAT_EQ(seen.gains.rbegin()->second, 0.4f);
  mixer.StartArrivedClips();  // once
  EXPECT_EQ(seen.gains.size(), 2u);
  // The id from before the clip arrived still stops the voice that was started for it later.
  mixer.Stop(music);
  EXPECT_EQ(seen.gains.size(), 1u);
  EXPECT_TRUE(mixer.IsPlaying(effect));
}

TEST(MixerGainTest, GroupVolumesAndMuteReachPlayingVoices) {
  auto device = std::make_unique<RecordingDevice>();
  RecordingDevice& seen = *device;
  Mixer mixer(std::move(device));
  auto clip = std::make_shared<AudioClip>();
  mixer.SetGroupVolume(AudioGroup::Music, 0.5f);
  const int music = mixer.Play(clip, AudioGroup::Music, 0.8f, 1, true);
  const int effect = mixer.Play(clip, AudioGroup::Effects, 1, 1, false);
  // Reading with [] adds a 0 for an unknown voice, so these nonzero checks must come before the
  // mute checks: they prove that the mixer's ids are the device's ids here.
  EXPECT_FLOAT_EQ(seen.gains[music], 0.4f);
  EXPECT_FLOAT_EQ(seen.gains[effect], 1.0f);
  mixer.SetMuted(true);
  EXPECT_FLOAT_EQ(seen.gains[music], 0.0f);
  EXPECT_FLOAT_EQ(seen.gains[effect], 0.0f);
  mixer.SetMuted(false);
  mixer.SetGroupVolume(AudioGroup::Effects, 0.25f);
  // Unmuting brings back 0.8 * 0.5 from the kept volumes without setting them again, and the
  // change to the effects group leaves music alone.
  EXPECT_FLOAT_EQ(seen.gains[music], 0.4f);
  EXPECT_FLOAT_EQ(seen.gains[effect], 0.25f);
}

TEST_F(MixerTest, SourcesPlayOnEnableAndStopWhenHidden) {
  Runtime runtime;
  // The runtime needs a mixer it can share, so this test uses its own and takes only the clip from
  // the fixture.
  auto shared = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  runtime.SetService(shared);
  GameObject& object = runtime.CreateObject("Music");
  // Made inactive before the component is added, so that clip, loop and playOnEnable are all set
  // by the time it is first enabled.
  object.SetActive(false);
  auto& source = *object.AddComponent<AudioSource>();
  source.clip = clip;
  source.loop = true;
  source.playOnEnable = true;
  EXPECT_FALSE(source.isPlaying());
  object.SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  object.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_THAT(shared->TakeStartedSounds(), ElementsAre("squirt"));
}

TEST(AudioSourceTest, StaysQuietWithoutAMixer) {
  Runtime runtime;
  auto& source = *runtime.CreateObject("Lonely").AddComponent<AudioSource>();
  source.clip = std::make_shared<AudioClip>();
  // No mixer service was set on this runtime, so Play has nothing to play on and must simply
  // return.
  source.Play();
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace suntan::testing
