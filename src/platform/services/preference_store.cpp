#include "platform/services/preference_store.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"

namespace suntan {
namespace {

constexpr std::string_view kIntTag = "int";
constexpr std::string_view kFloatTag = "float";

// JSON has no number for NaN or the infinities, so they are written as strings that
// FloatFromJson() turns back. Widening to double loses nothing.
nlohmann::json FloatToJson(const float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return static_cast<double>(value);
}

// Names just the kind and size of a value, so its cost does not grow with the nesting.
std::string Describe(const nlohmann::json& json) {
  if (json.is_object()) return "an object of " + std::to_string(json.size()) + " keys";
  if (json.is_array()) return "a list of " + std::to_string(json.size());
  if (json.is_string()) return "a string";
  if (json.is_boolean()) return "a boolean";
  if (json.is_null()) return "null";
  return "a number";
}

std::optional<float> FloatFromJson(const nlohmann::json& json) {
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<float>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!json.is_number()) return std::nullopt;
  const double value = json.get<double>();
  // Checked before narrowing, since casting a double beyond float's range is undefined. 1e39 is
  // refused rather than turned into infinity.
  if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

// Whole numbers only: 1.5 and 1.0 are both refused.
std::optional<std::int32_t> IntFromJson(const nlohmann::json& json) {
  // The parser keeps non-negative integers as unsigned. They are tested first because reading a
  // huge one as int64 could wrap it to a negative number that passes the range check below.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }
  if (!json.is_number_integer()) return std::nullopt;
  const auto value = json.get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

nlohmann::json ValueToJson(const PreferenceValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return {{kIntTag, *i}};
  return {{kFloatTag, FloatToJson(std::get<float>(value))}};
}

std::optional<PreferenceValue> ValueFromJson(const nlohmann::json& json) {
  // Exactly one member, the type tag, so an entry with extra members is refused, not partly read.
  if (!json.is_object() || json.size() != 1) return std::nullopt;
  const auto member = json.begin();
  const std::string& tag = member.key();
  const nlohmann::json& payload = member.value();
  if (tag == kIntTag) {
    if (const auto i = IntFromJson(payload)) return *i;
  } else if (tag == kFloatTag) {
    if (const auto f = FloatFromJson(payload)) return *f;
  }
  return std::nullopt;
}

}  // namespace

// Describes one write, such as {"int": 3, "key": "coins"}. This differs from the saved form, where
// the key sits outside the typed value.
nlohmann::json ToJson(const PreferenceWrite& write) {
  if (write.IsDeleteAll()) return {{"deleteAll", true}};
  nlohmann::json json = ValueToJson(*write.value);
  json["key"] = write.key;
  return json;
}

std::string SerializePreferences(const PreferenceMap& values) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values) json[key] = ValueToJson(value);
  // Compact: a save read back is the size it was written, never past what a
  // backend takes back because it was indented on the way.
  return json.dump() + "\n";
}

// All or nothing: one bad entry rejects the whole text, and the caller gets no partial map. The
// error pointer may be null.
std::optional<PreferenceMap> ParsePreferences(const std::string_view text, std::string* error) {
  const auto fail = [error](std::string reason) -> std::optional<PreferenceMap> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return fail("not valid JSON");
  if (!json.is_object()) return fail("not a JSON object");
  PreferenceMap values;
  for (const auto& [key, entry] : json.items()) {
    const auto value = ValueFromJson(entry);
    // Not the entry's text: a damaged file can nest deeper than dumping it can go.
    if (!value)
      return fail("key \"" + key + "\" is not a typed int or float: it is " + Describe(entry));
    values.emplace(key, *value);
  }
  return values;
}

PreferenceLoad MemoryPreferenceBackend::Load() {
  if (!stored_) return {};
  return {PreferenceLoad::Status::Loaded, *stored_};
}

bool MemoryPreferenceBackend::Save(const std::string& text) {
  stored_ = text;
  ++saveCount_;
  return true;
}

std::optional<std::string> MemoryPreferenceBackend::KeepAside() {
  if (!stored_) return std::nullopt;
  keptAside_.push_back(std::move(*stored_));
  // Moving the string out leaves the optional engaged, so it has to be reset for Load() to report
  // nothing stored.
  stored_.reset();
  return "memory.damaged-" + std::to_string(keptAside_.size());
}

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceBackend> backend,
                                 const PreferenceWriteMode mode)
    : backend_(std::move(backend)), mode_(mode) {
  Restore();
}

// Last chance to save changes still pending, such as those made without EveryWrite or those whose
// save failed.
PreferenceStore::~PreferenceStore() {
  Flush();
}

void PreferenceStore::Restore() {
  const PreferenceLoad load = backend_->Load();
  // For an unreadable source the text holds the reason. For loaded text that does not parse,
  // ParsePreferences() replaces it with its own.
  std::string reason = load.text;
  if (load.status == PreferenceLoad::Status::Missing) return;
  if (load.status == PreferenceLoad::Status::Loaded) {
    if (auto values = ParsePreferences(load.text, &reason)) {
      values_ = std::move(*values);
      return;
    }
  }
  const auto keptAs = backend_->KeepAside();
  if (keptAs) {
    Log::Warning("preferences: " + backend_->Location() + " cannot be read (" + reason +
                 "); kept as " + *keptAs + "; starting with empty preferences");
    return;
  }
  // Saving now would destroy the only copy of the player's progress.
  keepingDamaged_ = true;
  Log::Error("preferences: " + backend_->Location() + " cannot be read (" + reason +
             ") and could not be kept aside; it is left as it is, and this run plays from empty "
             "preferences that are not saved");
}

bool PreferenceStore::HasKey(const std::string_view key) const {
  return values_.contains(key);
}

std::optional<PreferenceValue> PreferenceStore::Find(const std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::int32_t PreferenceStore::GetInt(const std::string_view key,
                                     const std::int32_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  if (!value) KeepAsideForType(key, "an int");
  return value ? *value : fallback;
}

float PreferenceStore::GetFloat(const std::string_view key, const float fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<float>(&it->second);
  if (!value) KeepAsideForType(key, "a float");
  return value ? *value : fallback;
}

void PreferenceStore::KeepAsideForType(const std::string_view key, const char* wanted) const {
  if (keptAsideForType_ || keepingDamaged_) return;
  keptAsideForType_ = true;
  const auto keptAs = backend_->KeepAside();
  const std::string what = "preferences: " + backend_->Location() + ": \"" + std::string(key) +
                           "\" holds " + (std::string(wanted) == "an int" ? "a float" : "an int") +
                           " where " + wanted + " is read";
  if (!keptAs) {
    Log::Warning(what + ", and the save could not be kept aside");
    return;
  }
  Log::Warning(what + "; the save is kept as " + *keptAs + " and written anew");
  // Kept aside, the store has no saved text: the values go back at the next flush.
  unsavedAfterAside_ = true;
}

void PreferenceStore::SetInt(const std::string_view key, const std::int32_t value) {
  Set(key, value);
}

void PreferenceStore::SetFloat(const std::string_view key, const float value) {
  Set(key, value);
}

void PreferenceStore::Set(const std::string_view key, const PreferenceValue value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
    // Values of different types compare unequal, so replacing int 1 with float 1 counts as a
    // change and replaces the stored type.
    unsaved_ = true;
  } else if (!(it->second == value)) {
    it->second = value;
    unsaved_ = true;
  }
  // Runs even when the value stayed the same: observers hear of the write, while Flush() has
  // nothing new to save.
  Changed({std::string(key), value});
}

void PreferenceStore::DeleteAll() {
  if (!values_.empty()) {
    values_.clear();
    unsaved_ = true;
  }
  Changed({});
}

// Saving comes before notifying, so in EveryWrite mode the save has been attempted by the time an
// observer runs. Observers are told even if it failed.
void PreferenceStore::Changed(const PreferenceWrite& write) {
  if (mode_ == PreferenceWriteMode::EveryWrite) Flush();
  observers_.Notify(write);
}

bool PreferenceStore::Flush() {
  if (unsavedAfterAside_) {
    unsavedAfterAside_ = false;
    unsaved_ = true;
  }
  if (!unsaved_) return true;
  if (keepingDamaged_) return false;
  const std::string text = SerializePreferences(values_);
  if (text.size() > backend_->MostBytes()) {
    if (!warnedTooLong_)
      Log::Warning("preferences: " + std::to_string(text.size()) + " bytes would be more than " +
                   backend_->Location() + " takes back; the last save is kept");
    warnedTooLong_ = true;
    return false;
  }
  if (backend_->Save(text)) unsaved_ = false;
  return !unsaved_;
}

}  // namespace suntan
