#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/observer_list.h"

namespace suntan {

enum class ProgressionStatus { Start, Complete, Fail };

std::string_view ToString(ProgressionStatus status);  // "Start", "Complete", "Fail"

struct AnalyticsEvent {
  std::int64_t sequence = 0;  // 1, 2, 3, ... within one run
  ProgressionStatus status = ProgressionStatus::Start;
  std::string text;
  bool beforeInitialize = false;
};

// {"seq": 1, "status": "Start", "text": "1"}: one line of analytics.jsonl.
nlohmann::json ToJson(const AnalyticsEvent& event);

// The analytics service, kept locally. Each progression event goes to the log
// as "analytics: <status> <text>" and is appended, one JSON object a line, to
// <save folder>/analytics.jsonl; the folder is created by the first event.
//
// An event sent before Initialize() is still recorded, file and observers
// alike, but its log line is a warning that says so, since a real service
// would drop it. A second Initialize() is harmless and logged as a warning.
class Analytics {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";

  // Without a folder the events go to the log and the observers only.
  explicit Analytics(std::optional<std::filesystem::path> saveDir = std::nullopt);

  void Initialize();
  bool IsInitialized() const { return initialized_; }
  void ProgressionEvent(ProgressionStatus status, std::string_view text);

  using EventObserver = std::function<void(const AnalyticsEvent&)>;
  ObserverId AddEventObserver(EventObserver observer) {
    return observers_.Add(std::move(observer));
  }
  void RemoveEventObserver(ObserverId id) { observers_.Remove(id); }

  // Empty without a save folder.
  std::optional<std::filesystem::path> File() const;

 private:
  void Append(const AnalyticsEvent& event);

  std::optional<std::filesystem::path> saveDir_;
  bool initialized_ = false;
  std::int64_t sequence_ = 0;
  bool checkedTail_ = false;  // a torn last line left by an earlier run is cut off
  ObserverList<const AnalyticsEvent&> observers_;
};

}  // namespace suntan
