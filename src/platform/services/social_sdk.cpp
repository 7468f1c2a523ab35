#include "platform/services/social_sdk.h"

#include <utility>

#include "platform/core/log.h"

namespace suntan {

void SocialSdk::Init(InitCallback onInitComplete, HideGameCallback onHideGame) {
  pendingInits_.push_back(std::move(onInitComplete));
  onHideGame_ = std::move(onHideGame);
}

void SocialSdk::ActivateApp() {
  if (!initialized_) {
    Log::Warning("social: app activation ignored, the SDK is not initialized");
    return;
  }
  ++activations_;
  Log::Info("social: app activated");
}

void SocialSdk::SimulateOverlay(const bool isGameShown) {
  pendingOverlay_.push_back(isGameShown);
}

// Callbacks may call back into the SDK; whatever they ask for waits for the
// next Poll().
void SocialSdk::Poll() {
  const auto inits = std::exchange(pendingInits_, {});
  for (const auto& onInitComplete : inits) {
    if (!initialized_) {
      initialized_ = initSucceeds_;
      if (initialized_) {
        Log::Info("social: initialized");
      } else {
        Log::Warning("social: initialization failed");
      }
    }
    if (onInitComplete) onInitComplete();
  }
  const auto overlay = std::exchange(pendingOverlay_, {});
  for (const bool isGameShown : overlay) {
    gameShown_ = isGameShown;
    // Copied: the callback may replace itself through Init().
    const HideGameCallback onHideGame = onHideGame_;
    if (onHideGame) onHideGame(isGameShown);
  }
}

}  // namespace suntan
