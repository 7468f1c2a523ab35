/*
 * Gathers the services of a run that keeps nothing, and joins registry, services, modules and
 * content to a runtime. The services go in before the modules and the content are installed. The
 * frame hook keeps a bare pointer, so the social service must be set and must outlive the frames
 * that poll it.
 */
#include "app/game_runtime.h"

#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/runtime.h"
#include "platform/services/pause_requests.h"

namespace suntan {

GameServices InMemoryServices() {
  return {std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>()),
          std::make_shared<Analytics>(),
          std::make_shared<SocialSdk>(),
          std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>()),
          nullptr,
          nullptr};
}

void WireGameRuntime(Runtime& runtime, TypeRegistry& registry, Content& content,
                     const GameServices& services) {
  runtime.set_registry(&registry);
  runtime.SetService(services.preferences);
  runtime.SetService(services.analytics);
  runtime.SetService(services.social);
  runtime.SetService(content.sharedAssets());
  runtime.SetService(services.mixer);
  // InMemoryServices leaves the share null, so it is registered only when there is one.
  if (services.share) runtime.SetService(services.share);
  runtime.SetService(std::make_shared<PauseRequests>());
  // The SDK answers inside Poll, once a frame, on the main thread.
  runtime.AddFrameHook([social = services.social.get()] { social->Poll(); }, nullptr);
  InstallRuntimeModules(runtime);
  content.Install(runtime);
}

}  // namespace suntan
