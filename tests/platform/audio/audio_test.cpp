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

namespace suntan::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A PCM WAVE file of `frames` frames; samples count up from 0.
std::string Wav(int channels, int bits, int rate, int frames) {
  std::string data;
  for (int i = 0; i < frames * channels; ++i)
    PutLe(data, uint32_t(i * (bits == 8 ? 1 : 256)), bits / 8);
  std::string out = "RIFF";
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
  EXPECT_EQ(stereo8->samples[0], -128 * 256);  // 8-bit WAVE is unsigned around 128

  const auto ogg = DecodeAudioClip(ReadFile(SUNTAN_TEST_DATA "/audio/beep.ogg"), error);
  ASSERT_NE(ogg, nullptr) << error;
  EXPECT_EQ(ogg->sampleRate, 22050);
  EXPECT_NEAR(ogg->length(), 0.25, 0.01);
}

TEST(AudioClipTest, RefusesWhatItCannotPlay) {
  std::string truncated = Wav(1, 16, 22050, 100);
  truncated.resize(truncated.size() - 10);
  std::string tooManyChannels = Wav(6, 16, 22050, 10);
  const std::string ogg = ReadFile(SUNTAN_TEST_DATA "/audio/beep.ogg");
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

TEST(AudioClipTest, ClipsAreAssetsSharedByPathAndNamedByTheirFile) {
  TempContent files;
  files.Write("sounds/tick.wav", Wav(1, 16, 22050, 100));
  files.Write("sounds/broken.wav", "RIFF....WAVE");
  AssetStore store(files.folder());
  const auto clip = store.Load<AudioClip>("sounds/tick.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(store.Load<AudioClip>("sounds/./tick.wav"), clip);
  EXPECT_EQ(SoundName(*clip), "tick");
  std::string error;
  EXPECT_EQ(store.Load<AudioClip>("sounds/broken.wav", error), nullptr);
  EXPECT_THAT(error, HasSubstr("broken.wav"));
}

class MixerTest : public ::testing::Test {
 protected:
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
  mixer.Update(0.3);
  EXPECT_TRUE(mixer.IsPlaying(once));
  EXPECT_FALSE(mixer.IsPlaying(fast));  // twice the pitch, half the length
  mixer.SetPaused(true);
  mixer.Update(10);
  EXPECT_TRUE(mixer.IsPlaying(once));  // paused time does not count
  mixer.SetPaused(false);
  mixer.Update(0.3);
  EXPECT_FALSE(mixer.IsPlaying(once));
  EXPECT_TRUE(mixer.IsPlaying(loop));
  mixer.Stop(loop);
  EXPECT_FALSE(mixer.IsPlaying(loop));
  EXPECT_THAT(mixer.TakeStartedSounds(), ElementsAre("squirt", "squirt", "squirt"));
  EXPECT_TRUE(mixer.TakeStartedSounds().empty());
}

class RecordingDevice final : public AudioDevice {
 public:
  bool audible() const override { return true; }
  int Play(const std::shared_ptr<const AudioClip>&, float gain, float, bool) override {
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

TEST(MixerGainTest, GroupVolumesAndMuteReachPlayingVoices) {
  auto device = std::make_unique<RecordingDevice>();
  RecordingDevice& seen = *device;
  Mixer mixer(std::move(device));
  auto clip = std::make_shared<AudioClip>();
  mixer.SetGroupVolume(AudioGroup::Music, 0.5f);
  const int music = mixer.Play(clip, AudioGroup::Music, 0.8f, 1, true);
  const int effect = mixer.Play(clip, AudioGroup::Effects, 1, 1, false);
  EXPECT_FLOAT_EQ(seen.gains[music], 0.4f);
  EXPECT_FLOAT_EQ(seen.gains[effect], 1.0f);
  mixer.SetMuted(true);
  EXPECT_FLOAT_EQ(seen.gains[music], 0.0f);
  EXPECT_FLOAT_EQ(seen.gains[effect], 0.0f);
  mixer.SetMuted(false);
  mixer.SetGroupVolume(AudioGroup::Effects, 0.25f);
  EXPECT_FLOAT_EQ(seen.gains[music], 0.4f);
  EXPECT_FLOAT_EQ(seen.gains[effect], 0.25f);
}

TEST_F(MixerTest, SourcesPlayOnEnableAndStopWhenHidden) {
  Runtime runtime;
  auto shared = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  runtime.SetService(shared);
  GameObject& object = runtime.CreateObject("Music");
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
  source.Play();
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace suntan::testing
