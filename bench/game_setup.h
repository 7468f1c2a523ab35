#pragma once

// The game's runtime as the program sets it up, minus the window and the
// save folder: every type registered, in-memory preferences, analytics, the
// social layer polled once a frame, and the content installed.

#include <memory>

#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"

namespace suntan {

inline void SetUpGameRuntime(Runtime& runtime, TypeRegistry& registry, Content& content) {
  RegisterAllTypes(registry);
  runtime.set_registry(&registry);
  runtime.SetService(
      std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>()));
  runtime.SetService(std::make_shared<Analytics>());
  auto social = std::make_shared<SocialSdk>();
  runtime.SetService(social);
  runtime.SetService(content.sharedAssets());
  runtime.AddFrameHook([s = social.get()] { s->Poll(); }, nullptr);
  InstallRuntimeModules(runtime);
  content.Install(runtime);
}

}  // namespace suntan
