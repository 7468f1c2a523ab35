/*
 * Stores the preference text under a single key of a TextStorage and moves damaged text to a
 * numbered key beside it. A missing key loads as the default result, which means nothing was saved
 * yet.
 */
#include "platform/services/preference_storage_backend.h"

#include "platform/core/log.h"

namespace suntan {
namespace {

// Exclusive bound: the numbers tried are 1 to 9999.
constexpr int kMostDamagedCopies = 10000;

}  // namespace

StoragePreferenceBackend::StoragePreferenceBackend(TextStorage& storage, std::string key)
    : storage_(storage), key_(std::move(key)) {}

std::string StoragePreferenceBackend::Location() const {
  return storage_.Name() + " '" + key_ + "'";
}

PreferenceLoad StoragePreferenceBackend::Load() {
  std::optional<std::string> text = storage_.Get(key_);
  if (!text) return {};
  return {PreferenceLoad::Status::Loaded, std::move(*text)};
}

// On false the store keeps its changes marked unsaved, so a later Flush() tries again.
bool StoragePreferenceBackend::Save(const std::string& text) {
  if (storage_.Set(key_, text)) return true;
  Log::Warning("preferences: could not save " + Location() + ": the storage refused the text");
  return false;
}

std::optional<std::string> StoragePreferenceBackend::KeepAside() {
  if (!storage_.Has(key_)) return std::nullopt;
  for (int n = 1; n < kMostDamagedCopies; ++n) {
    const std::string aside = key_ + ".damaged-" + std::to_string(n);
    if (storage_.Has(aside)) continue;
    // Copy first, remove second: if the storage refuses the copy, the damaged text is still under
    // its own key.
    if (!storage_.Copy(key_, aside)) {
      Log::Warning("preferences: cannot copy " + Location() + " to '" + aside +
                   "': the storage refused the text");
      return std::nullopt;
    }
    storage_.Remove(key_);
    return "'" + aside + "'";
  }
  Log::Warning("preferences: " + Location() + " has " + std::to_string(kMostDamagedCopies - 1) +
               " damaged copies kept aside already");
  return std::nullopt;
}

}  // namespace suntan
