#pragma once

#include <memory>

#include "platform/audio/mixer.h"
#include "platform/core/registry.h"
#include "platform/services/analytics.h"
#include "platform/services/event_log.h"
#include "platform/services/picture_share.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"

namespace suntan {

class Content;
class Runtime;

struct GameServices {
  std::shared_ptr<PreferenceStore> preferences;
  std::shared_ptr<Analytics> analytics;
  std::shared_ptr<SocialSdk> social;
  std::shared_ptr<Mixer> mixer;
  // The events stamped for the collector, on the desktop; none elsewhere.
  std::shared_ptr<EventLog> eventLog;
  // Where the win page's Share button sends its picture; none: nowhere.
  std::shared_ptr<PictureShare> share;
};

// The services a run keeps nothing of: preferences in memory, analytics that
// write no file, and silence.
GameServices InMemoryServices();

// Wires `runtime` to play `content`: the registry, the services and the
// content's shared assets, the social layer polled once a frame, the runtime
// modules, and the content's scenes as the runtime's to load.
void WireGameRuntime(Runtime& runtime, TypeRegistry& registry, Content& content,
                     const GameServices& services);

}  // namespace suntan
