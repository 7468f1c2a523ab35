#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"

namespace suntan::game {

// The player's sound settings, kept in the preference store: "Sound" (1 on,
// 0 off) switched by the HUD's sound button, and "MusicVolume" and
// "EffectsVolume" (0..1), read at every start.
class SoundSettings : public Component {
 public:
  Ref<Image> icon;
  std::shared_ptr<Sprite> soundOnSprite;
  std::shared_ptr<Sprite> soundOffSprite;

  void Awake() override;
  void ToggleSound();
  bool soundOn() const;

  static void Bind(TypeBuilder<SoundSettings>& b) {
    SUNTAN_FIELD(b, icon);
    SUNTAN_FIELD(b, soundOnSprite);
    SUNTAN_FIELD(b, soundOffSprite);
    SUNTAN_METHOD(b, ToggleSound);
  }

 private:
  void Apply();
};

}  // namespace suntan::game
