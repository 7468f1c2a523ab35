#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/services/preference_store.h"

namespace suntan {

// Keeps the preferences in <folder>/prefs.json. Every save writes the whole
// text to <folder>/prefs.json.tmp, flushes it to the disk and renames it over
// prefs.json, so a crash leaves either the old file or the new one, never
// half of one. The folder is created by the first save.
class FilePreferenceBackend : public PreferenceBackend {
 public:
  static constexpr std::string_view kFileName = "prefs.json";
  // A save holds a few numbers; a file far larger is not one.
  static constexpr long long kMostBytes = 8 << 20;

  struct Hooks {
    // Runs after the temporary file is complete, before the rename; returning
    // false abandons the save there, as a crash at that moment would.
    std::function<bool(const std::filesystem::path& temporaryFile)> beforeRename;
  };

  explicit FilePreferenceBackend(std::filesystem::path folder, Hooks hooks = {});

  PreferenceLoad Load() override;
  bool Save(const std::string& text) override;
  // Renames the file to prefs.json.damaged-<n>, n the first number not yet taken.
  std::optional<std::string> KeepAside() override;
  std::string Location() const override { return file_.string(); }
  size_t MostBytes() const override { return static_cast<size_t>(kMostBytes); }

  const std::filesystem::path& File() const { return file_; }
  std::filesystem::path TemporaryFile() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  Hooks hooks_;
  bool failing_ = false;  // the last save failed and said so
};

}  // namespace suntan
