#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/services/preference_store.h"
#include "platform/services/text_storage.h"

namespace suntan {

// Keeps the preferences under one key of a TextStorage, the whole text
// replaced on each save; a single write either happens or does not, so no
// half-written value can be left. Damaged text moves to <key>.damaged-<n>,
// n the first number not yet taken, as the file backend does with its file.
class StoragePreferenceBackend : public PreferenceBackend {
 public:
  static constexpr std::string_view kKey = "suntan.prefs";

  // The storage must outlive the backend.
  explicit StoragePreferenceBackend(TextStorage& storage, std::string key = std::string(kKey));

  PreferenceLoad Load() override;
  bool Save(const std::string& text) override;
  std::optional<std::string> KeepAside() override;
  std::string Location() const override;

 private:
  TextStorage& storage_;
  std::string key_;
};

}  // namespace suntan
