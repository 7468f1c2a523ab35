#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/services/analytics.h"
#include "platform/services/text_storage.h"

namespace suntan {

// The latest analytics events as one JSON list under a key of a TextStorage,
// where there is no file to append to (the browser). Once the list is full
// the oldest event makes room for the newest. A stored value that is not
// such a list is replaced, with a warning.
class StoredAnalytics {
 public:
  static constexpr std::string_view kKey = "suntan.analytics";
  static constexpr size_t kMostEvents = 200;

  // The storage must outlive this.
  explicit StoredAnalytics(TextStorage& storage, std::string key = std::string(kKey),
                           size_t mostEvents = kMostEvents);

  void Append(const AnalyticsEvent& event);

  // Sends every event of `analytics` here; stop with RemoveEventObserver.
  ObserverId Observe(Analytics& analytics);

 private:
  nlohmann::json StoredList() const;

  TextStorage& storage_;
  std::string key_;
  size_t mostEvents_;
};

}  // namespace suntan
