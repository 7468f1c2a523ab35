#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/analytics.h"

namespace suntan {

// The progression events as they leave the device: each stamped with the
// player's id (made once per save folder), the player's own sequence number
// (going on over runs) and the time, one JSON object a line in
// <save folder>/events.jsonl, in the shape the collector takes
// (`suntan-collector send` uploads the file; sending it again stores
// nothing twice). analytics.jsonl stays as it is beside it.
class EventLog {
 public:
  static constexpr std::string_view kFileName = "events.jsonl";
  static constexpr std::string_view kPlayerFile = "player-id";
  // Milliseconds since 1970 UTC.
  using Clock = std::function<int64_t()>;

  EventLog(std::filesystem::path saveDir, Clock clock);

  void Append(const AnalyticsEvent& event);
  // Stamps every event of `analytics`; stop with RemoveEventObserver.
  ObserverId Observe(Analytics& analytics);

  // Made on first use; empty when the folder cannot hold it.
  const std::string& player();
  std::filesystem::path File() const { return saveDir_ / kFileName; }

 private:
  int64_t LastSequence() const;

  std::filesystem::path saveDir_;
  Clock clock_;
  std::optional<std::string> player_;
  int64_t sequence_ = -1;  // read from the file on first use
};

}  // namespace suntan
