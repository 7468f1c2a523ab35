#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
  // Waits for a save still being written.
  ~FilePreferenceBackend() override;
  FilePreferenceBackend(const FilePreferenceBackend&) = delete;
  FilePreferenceBackend& operator=(const FilePreferenceBackend&) = delete;

  // From here on a save is written by a thread of the backend's own, so that
  // the disk's flush (several milliseconds, tens on a busy disk) is not
  // waited for in a frame: Save hands the text over and returns. A save that
  // failed is logged, and Save returns false, on the next Save (the store
  // then tries again), or when the backend is destroyed. Load and KeepAside
  // wait for the save being written first.
  void SaveInBackground();

  PreferenceLoad Load() override;
  bool Save(const std::string& text) override;
  // Renames the file to prefs.json.damaged-<n>, n the first number not yet taken.
  std::optional<std::string> KeepAside() override;
  std::string Location() const override { return file_.string(); }
  size_t MostBytes() const override { return static_cast<size_t>(kMostBytes); }

  const std::filesystem::path& File() const { return file_; }
  std::filesystem::path TemporaryFile() const;

 private:
  // What writing a save came to; `why` is empty when the hook abandoned it.
  struct Outcome {
    bool saved = false;
    std::string why;
  };
  Outcome Write(const std::string& text) const;
  // Logs what `outcome` calls for; returns whether the save was made.
  bool Report(const Outcome& outcome);
  void WriteInTurn();
  void WaitForWrites();

  std::filesystem::path folder_;
  std::filesystem::path file_;
  Hooks hooks_;
  bool failing_ = false;  // the last save failed and said so

  // The background writer's, under `mutex_`.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> pending_;
  std::optional<Outcome> written_;  // the last write's, not reported yet
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace suntan
