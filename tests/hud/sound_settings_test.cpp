/*
 * Checks that the sound setting and the volumes pass from the preference store to the mixer and
 * the button's icon, and back to the store on a toggle. SoundStart stands for one launch of the
 * game, and two of them over the same store stand for a restart. Whatever a launch should find has
 * to be in the store before SoundStart is constructed, because the button wakes in its
 * constructor.
 */
#include "hud/sound_settings.h"

#include <gtest/gtest.h>

#include "platform/audio/mixer.h"
#include "platform/core/runtime.h"
#include "platform/services/preference_store.h"

namespace suntan::game::testing {
namespace {

// A game start with the given store: a mixer and the HUD's sound button.
struct SoundStart {
  // Both services are registered before the button wakes, so the store and the mixer are there for
  // it to use. The members below are initialised before this body runs, which is why it can
  // already pass them on.
  explicit SoundStart(std::shared_ptr<PreferenceStore> prefs) {
    runtime.SetService(prefs);
    runtime.SetService(mixer);
    GameObject& button = runtime.CreateObject("SoundButton");
    button.SetActive(false);  // wakes once its fields are set, as a loaded scene does
    image = button.AddComponent<Image>();
    settings = button.AddComponent<SoundSettings>();
    settings->icon = image;
    settings->soundOnSprite = on;
    settings->soundOffSprite = off;
    button.SetActive(true);
    // One step gives the woken component its first frame before a test looks at the results.
    runtime.Step(0.02);
  }
  Runtime runtime;
  std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  std::shared_ptr<Sprite> on = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> off = std::make_shared<Sprite>();
  Image* image = nullptr;
  SoundSettings* settings = nullptr;
};

// The values are kept in memory, so tests share nothing through a file.
std::shared_ptr<PreferenceStore> FreshStore() {
  return std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
}

TEST(SoundSettings, TheToggleIsStoredAndTheNextStartKeepsIt) {
  const auto prefs = FreshStore();
  {
    // The inner scope ends the first launch completely before the second begins. Only the store
    // lives on.
    SoundStart first(prefs);
    EXPECT_FALSE(first.mixer->muted());
    EXPECT_EQ(first.image->sprite, first.on);
    first.settings->ToggleSound();
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs->GetInt("Sound", -1), 0);
    EXPECT_TRUE(first.mixer->muted());
    EXPECT_EQ(first.image->sprite, first.off);
  }
  SoundStart next(prefs);
  EXPECT_TRUE(next.mixer->muted());
  EXPECT_EQ(next.image->sprite, next.off);
  next.settings->ToggleSound();
  EXPECT_EQ(prefs->GetInt("Sound", -1), 1);
  EXPECT_FALSE(next.mixer->muted());
}

TEST(SoundSettings, StoredVolumesAreUsedAtStartAndHeldToTheirRange) {
  const auto prefs = FreshStore();
  prefs->SetFloat("MusicVolume", 0.3f);
  prefs->SetFloat("EffectsVolume", 7.0f);
  SoundStart start(prefs);
  EXPECT_FLOAT_EQ(start.mixer->groupVolume(AudioGroup::Music), 0.3f);
  // The stored 7.0 is brought down to the top of the range, 1.0, while 0.3 passes through
  // unchanged.
  EXPECT_FLOAT_EQ(start.mixer->groupVolume(AudioGroup::Effects), 1.0f);
}

}  // namespace
}  // namespace suntan::game::testing
