#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace suntan::game {

// The player's settings, kept in the preference store and applied at once:
// "Sound" (1 on, 0 off) switched by the HUD's sound button, "MusicVolume" and
// "EffectsVolume" (0..1) moved in steps by the settings page, and
// "Vibration" (1 on, 0 off). All are read again at every start.
class SoundSettings : public Component {
 public:
  Ref<Image> icon;
  std::shared_ptr<Sprite> soundOnSprite;
  std::shared_ptr<Sprite> soundOffSprite;
  Ref<Image> musicVolumeFill;
  Ref<Image> effectsVolumeFill;
  Ref<TextLabel> vibrationText;

  void Awake() override;
  void ToggleSound();
  bool soundOn() const;
  // Moves a volume by `step` (a share of the whole), held to 0..1.
  void ChangeMusicVolume(float step);
  void ChangeEffectsVolume(float step);
  void ToggleVibration();
  bool vibrationOn() const;

  static void Bind(TypeBuilder<SoundSettings>& b) {
    SUNTAN_FIELD(b, icon);
    SUNTAN_FIELD(b, soundOnSprite);
    SUNTAN_FIELD(b, soundOffSprite);
    SUNTAN_FIELD(b, musicVolumeFill);
    SUNTAN_FIELD(b, effectsVolumeFill);
    SUNTAN_FIELD(b, vibrationText);
    SUNTAN_METHOD(b, ToggleSound);
    SUNTAN_METHOD(b, ChangeMusicVolume);
    SUNTAN_METHOD(b, ChangeEffectsVolume);
    SUNTAN_METHOD(b, ToggleVibration);
  }

 private:
  void Apply();
};

}  // namespace suntan::game
