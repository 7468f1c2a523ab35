#include "platform/services/stored_analytics.h"

#include "platform/core/log.h"

namespace suntan {

StoredAnalytics::StoredAnalytics(TextStorage& storage, std::string key, const size_t mostEvents)
    : storage_(storage), key_(std::move(key)), mostEvents_(mostEvents) {}

namespace {

// An event as Append writes it: an object of plain values. Anything else in
// the list (a damaged or hostile value, perhaps nested deeper than writing
// the list back could go) is dropped before the list is written again.
bool IsPlainEvent(const nlohmann::json& entry) {
  if (!entry.is_object()) return false;
  for (const auto& [key, value] : entry.items())
    if (value.is_structured()) return false;
  return true;
}

}  // namespace

nlohmann::json StoredAnalytics::StoredList() const {
  const std::optional<std::string> text = storage_.Get(key_);
  if (!text) return nlohmann::json::array();
  nlohmann::json list = nlohmann::json::parse(std::string_view(*text), nullptr,
                                              /*allow_exceptions=*/false);
  if (!list.is_array()) {
    Log::Warning("analytics: " + storage_.Name() + " '" + key_ +
                 "' does not hold a list of events; starting a new one");
    return nlohmann::json::array();
  }
  nlohmann::json events = nlohmann::json::array();
  for (nlohmann::json& entry : list)
    if (IsPlainEvent(entry)) events.push_back(std::move(entry));
  if (events.size() != list.size())
    Log::Warning("analytics: " + storage_.Name() + " '" + key_ + "' held " +
                 std::to_string(list.size() - events.size()) +
                 " entries that are not events; they are dropped");
  return events;
}

void StoredAnalytics::Append(const AnalyticsEvent& event) {
  nlohmann::json list = StoredList();
  list.push_back(ToJson(event));
  if (list.size() > mostEvents_) {
    const auto excess = static_cast<std::ptrdiff_t>(list.size() - mostEvents_);
    list.erase(list.begin(), list.begin() + excess);
  }
  if (!storage_.Set(key_, list.dump())) {
    Log::Warning("analytics: cannot write " + storage_.Name() + " '" + key_ +
                 "': the storage refused the text");
  }
}

ObserverId StoredAnalytics::Observe(Analytics& analytics) {
  return analytics.AddEventObserver([this](const AnalyticsEvent& event) { Append(event); });
}

}  // namespace suntan
