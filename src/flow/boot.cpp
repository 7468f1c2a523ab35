/*
 * Starts the run: one component loads scene 1, while two others keep their objects alive and bring
 * up analytics and the social SDK. Either service may be absent, which costs a warning and nothing
 * else. The SDK reports back through callbacks that hold a Ref, not a bare pointer.
 */
#include "flow/boot.h"

#include "flow/services.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace suntan::game {

void GameStarter::Awake() {
  runtime().LoadScene(1);
}

void GAInitializar::Awake() {
  runtime().DontDestroyOnLoad(gameObject());
  if (Analytics* analytics = runtime().service<Analytics>()) {
    analytics->Initialize();
  } else {
    Log::Warning("GAInitializar: no analytics service in this run");
  }
}

void SocialStartup::Awake() {
  runtime().DontDestroyOnLoad(gameObject());
  SocialSdk* sdk = runtime().service<SocialSdk>();
  if (!sdk) {
    Log::Warning("SocialStartup: no social SDK in this run");
    return;
  }
  if (sdk->IsInitialized()) {
    sdk->ActivateApp();
    return;
  }
  // The SDK answers in a later frame; by then this component may be gone.
  const Ref<SocialStartup> self = this;
  sdk->Init(
      [self] {
        if (SocialStartup* startup = self.get()) startup->InitCallback();
      },
      [self](const bool isGameShown) {
        if (SocialStartup* startup = self.get()) startup->OnHideGame(isGameShown);
      });
}

void SocialStartup::InitCallback() {
  // Looked up and tested again, because this callback also arrives when initialisation has failed.
  SocialSdk* sdk = runtime().service<SocialSdk>();
  if (sdk && sdk->IsInitialized()) {
    sdk->ActivateApp();
  } else {
    Log::Info("Failed to initialize the social SDK");
  }
}

void SocialStartup::OnHideGame(const bool isGameShown) {
  // Coming back sets the scale to 1, whatever it was before the overlay opened.
  runtime().time().set_timeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace suntan::game
