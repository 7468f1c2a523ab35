#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/services/observer_list.h"

namespace suntan {

// A stored preference is either a 32-bit integer or a float; the type it was
// last written with is the type it has.
using PreferenceValue = std::variant<std::int32_t, float>;
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

// One write to the store, as its observers see it. DeleteAll has no key and
// no value.
struct PreferenceWrite {
  std::string key;
  std::optional<PreferenceValue> value;

  bool IsDeleteAll() const { return !value.has_value(); }
};

// {"key": "level", "int": 3}, {"key": "Currency", "float": 2.5} or
// {"deleteAll": true}: the form the headless trace lists.
nlohmann::json ToJson(const PreferenceWrite& write);

// The stored text, which stays stable across versions: one JSON object whose
// members are the keys, each an object with one member naming the type:
//   {"Currency": {"float": 12.5}, "level": {"int": 3}}
// An int is a JSON integer in the 32-bit range. A float is a JSON number, or
// one of the strings "NaN", "Infinity", "-Infinity".
std::string SerializePreferences(const PreferenceMap& values);
// nullopt, with the reason in *error, for text that is not such an object.
std::optional<PreferenceMap> ParsePreferences(std::string_view text, std::string* error);

struct PreferenceLoad {
  enum class Status { Missing, Loaded, Unreadable };
  Status status = Status::Missing;
  std::string text;  // the stored text when Loaded, the reason when Unreadable
};

// Where the store keeps its text: a file on the desktop, the browser's local
// storage on the web, memory in tests.
class PreferenceBackend {
 public:
  virtual ~PreferenceBackend() = default;
  virtual PreferenceLoad Load() = 0;
  // Replaces the stored text as a whole; false when it could not, after the
  // backend has logged why.
  virtual bool Save(const std::string& text) = 0;
  // Moves unreadable stored text out of the way so that a later Save does not
  // destroy it; returns the name it is kept under.
  virtual std::optional<std::string> KeepAside() = 0;
  // Names the place, for log lines.
  virtual std::string Location() const = 0;
  // The longest text Load() takes back: nothing longer is saved.
  virtual size_t MostBytes() const { return std::numeric_limits<size_t>::max(); }
};

class MemoryPreferenceBackend : public PreferenceBackend {
 public:
  MemoryPreferenceBackend() = default;
  explicit MemoryPreferenceBackend(std::string stored) : stored_(std::move(stored)) {}

  PreferenceLoad Load() override;
  bool Save(const std::string& text) override;
  std::optional<std::string> KeepAside() override;
  std::string Location() const override { return "memory"; }

  const std::optional<std::string>& Stored() const { return stored_; }
  int SaveCount() const { return saveCount_; }

 private:
  std::optional<std::string> stored_;
  std::vector<std::string> keptAside_;
  int saveCount_ = 0;
};

enum class PreferenceWriteMode {
  EveryWrite,  // each Set and DeleteAll saves at once
  OnFlush,     // changes are saved by Flush() (the driver calls it once a frame) or on destruction
};

// The player's preferences: typed integers and floats by key.
//
// A read asks for a type: GetInt of a key stored as a float (and GetFloat of
// one stored as an int) returns the fallback, as does a missing key. HasKey
// is true whatever the type. A Set replaces the key's value and type.
//
// Stored text that cannot be read is kept aside by the backend, reported in
// the log, and the store starts empty. A value of the other type than the one
// GetInt or GetFloat reads is the same kind of damage: the first such read of
// a run keeps the stored text aside and saves the values anew, so the write
// that follows it destroys nothing. (Find reads either type and keeps nothing.) A failed save is
// logged and retried with the next write; the values in memory stay as they were set. Text longer
// than the backend takes back is never saved: the last good save stays.
class PreferenceStore {
 public:
  explicit PreferenceStore(std::unique_ptr<PreferenceBackend> backend,
                           PreferenceWriteMode mode = PreferenceWriteMode::EveryWrite);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(std::string_view key) const;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::optional<PreferenceValue> Find(std::string_view key) const;
  const PreferenceMap& Values() const { return values_; }

  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void DeleteAll();

  // Saves unsaved changes; true when nothing is left unsaved.
  bool Flush();

  using WriteObserver = std::function<void(const PreferenceWrite&)>;
  ObserverId AddWriteObserver(WriteObserver observer) {
    return observers_.Add(std::move(observer));
  }
  void RemoveWriteObserver(ObserverId id) { observers_.Remove(id); }

  PreferenceBackend& Backend() { return *backend_; }

 private:
  void Restore();
  void Set(std::string_view key, PreferenceValue value);
  void Changed(const PreferenceWrite& write);
  // Once a run: `key` holds a value of the other type.
  void KeepAsideForType(std::string_view key, const char* wanted) const;

  std::unique_ptr<PreferenceBackend> backend_;
  const PreferenceWriteMode mode_;
  PreferenceMap values_;
  bool unsaved_ = false;
  bool keepingDamaged_ = false;  // unreadable text that could not be kept aside stays
  // The backend and the flag are touched by reads that find the other type.
  mutable bool unsavedAfterAside_ = false;
  mutable bool keptAsideForType_ = false;
  bool warnedTooLong_ = false;
  ObserverList<const PreferenceWrite&> observers_;
};

}  // namespace suntan
