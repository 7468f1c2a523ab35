/*
 * Gives game code access to the runtime's preference and analytics services and copes with either
 * being absent.
 */
#include "flow/services.h"

#include <memory>
#include <string>

#include "platform/core/log.h"

namespace suntan::game {

// The fallback store is installed as the runtime's service, so later calls find the same store,
// values written earlier in the run stay readable, and the warning is logged once.
PreferenceStore& Preferences(Runtime& runtime) {
  if (PreferenceStore* store = runtime.service<PreferenceStore>()) return *store;
  Log::Warning("no preference store: progress is kept in memory for this run");
  runtime.SetService(
      std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>()));
  return *runtime.service<PreferenceStore>();
}

void SendProgressionEvent(Runtime& runtime, const ProgressionStatus status, const int levelNumber) {
  Analytics* analytics = runtime.service<Analytics>();
  if (!analytics) return;
  analytics->ProgressionEvent(status, std::to_string(levelNumber));
}

}  // namespace suntan::game
