#pragma once

#include "platform/core/component.h"

namespace suntan::game {

// The boot scene's one job: go to the game scene.
class GameStarter : public Component {
 public:
  void Awake() override;
};

// Initialises analytics once per run; its object survives scene loads.
class GAInitializar : public Component {
 public:
  void Awake() override;
};

// Brings up the social-network SDK, or reports the app's activation when it is
// already up; its object survives scene loads. The SDK's overlay pauses the
// game while it hides it.
class SocialStartup : public Component {
 public:
  void Awake() override;

  void InitCallback();
  void OnHideGame(bool isGameShown);
};

}  // namespace suntan::game
