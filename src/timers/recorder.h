#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/content/codec.h"
#include "platform/core/callback_list.h"
#include "platform/core/registry.h"
#include "platform/render/sprite.h"
#include "timers/extensions.h"

namespace Quillmarrow::DevTools::Tallyloom {

class ITimer_X {
 public:
  virtual ~ITimer_X() = default;
  virtual void Starting() = 0;

 protected:
  ITimer_X() = default;
  ITimer_X(const ITimer_X&) = default;
  ITimer_X& operator=(const ITimer_X&) = default;
};

// One recorded time stamp: a name, the timer's time and an optional icon.
struct TimeSegment_D {
  TimeSegment_D() = default;
  TimeSegment_D(std::string _name, float _time, std::shared_ptr<suntan::Sprite> _icon = nullptr)
      : icon(std::move(_icon)), name(std::move(_name)), time(_time) {}

  // Named-value form: {"name": text, "time": number, "icon": asset path or
  // null}. Reading reports a value of the wrong type (or a missing name or
  // time) through `ctx` and leaves that member at its default.
  TimeSegment_D(const suntan::json& info, suntan::ReadContext& ctx);
  void GetObjectData(suntan::json& info, const suntan::WriteContext& ctx) const;

  std::shared_ptr<suntan::Sprite> icon;
  std::string name;
  float time = 0;

 private:
  static constexpr const char* NAME = "name";
  static constexpr const char* TIME = "time";
  static constexpr const char* ICON = "icon";
  static const std::type_index ICON_TYPE;
};

// Two recorders share this name: TimerRecorder_X<> keeps a list of named
// laps, TimerRecorder_X<E> keeps one time per value of the enumeration E.
template <class E = void>
class TimerRecorder_X;

// Laps, in the order they were taken. The list exists from the first start
// on; every later start begins an empty one. Laps taken before the first start
// open the list early and the first start keeps them: they belong to the run it
// begins.
template <>
class TimerRecorder_X<void> final : public ITimer_X {
 public:
  void Starting() override;
  // An empty name becomes "Record_<number of records so far>".
  void Record(std::string_view _name, float _currentTime);

  std::span<const TimeSegment_D> Records() const;
  bool HasList() const { return records.has_value(); }

  std::optional<std::vector<TimeSegment_D>> records;

 private:
  bool startedOnce = false;
};

// Checkpoints: one time per value of E, saved in value order. Saving a later
// checkpoint fills the open ones before it with the same time; once the last
// one is saved the run is complete and nothing changes until the next start.
// Saves before the first start open the checkpoints early, as laps do.
template <class E>
class TimerRecorder_X final : public ITimer_X {
  static_assert(std::is_enum_v<E>, "checkpoints are the values of an enumeration");

 public:
  // The value names as the registry knows them; none when E is not registered.
  explicit TimerRecorder_X(const suntan::TypeRegistry& _e_T) : TimerRecorder_X(NamesOf(_e_T)) {}
  explicit TimerRecorder_X(std::vector<std::pair<std::string, E>> values)
      : names(SortedNames(values)), values_(SortedValues(values)) {}

  void Starting() override {
    const bool keepEarlySaves = !startedOnce && !saves.empty();
    startedOnce = true;
    if (keepEarlySaves) return;
    Open();
  }

  // 0 for a checkpoint not saved yet, or a value E does not name.
  float operator[](const E e) const {
    const std::string* name = NameOf(e);
    if (!name) return 0;
    const auto it = saves.find(*name);
    return it == saves.end() ? 0 : it->second;
  }

  void SaveTime(const E _e, const float _currentTime) {
    const std::string* target = NameOf(_e);
    if (!target) return;
    if (saves.empty()) Open();
    if (saves[names.back()] != 0) return;
    for (const std::string& name : names) {
      if (saves[name] == 0) saves[name] = _currentTime;
      if (name == *target) return;
    }
  }

  const std::vector<std::string> names;
  std::map<std::string, float> saves;

 private:
  using Values = std::vector<std::pair<std::string, E>>;

  static Values NamesOf(const suntan::TypeRegistry& registry) {
    Values values;
    if (const suntan::EnumInfo* info = registry.FindEnum(typeid(E))) {
      for (const auto& [name, value] : info->values)
        values.emplace_back(name, static_cast<E>(value));
    }
    return values;
  }
  static Values Sorted(Values values) {
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return values;
  }
  static std::vector<std::string> SortedNames(const Values& values) {
    std::vector<std::string> out;
    for (const auto& [name, value] : Sorted(values)) out.push_back(name);
    return out;
  }
  static std::vector<E> SortedValues(const Values& values) {
    std::vector<E> out;
    for (const auto& [name, value] : Sorted(values)) out.push_back(value);
    return out;
  }

  const std::string* NameOf(const E e) const {
    for (size_t i = 0; i < values_.size(); ++i)
      if (values_[i] == e) return &names[i];
    return nullptr;
  }

  void Open() {
    saves.clear();
    for (const std::string& name : names) saves[name] = 0;
  }

  std::vector<E> values_;  // parallel to names
  bool startedOnce = false;
};

// Plain holders of recorded segments for callers.
template <class E = void>
struct Records_D {
  E type{};
  std::map<E, TimeSegment_D> records;
};

template <>
struct Records_D<void> {
  Records_D() = default;
  explicit Records_D(std::vector<TimeSegment_D> _records) : records(std::move(_records)) {}
  std::vector<TimeSegment_D> records;
};

namespace Extensions {

// Records its timer's time on request. Unlike the other extensions it has no
// per-frame work: a start or restart only begins a new list.
class TimerRecorder_X_H : public ATimer_X_H<ATimer_H> {
 public:
  void TypedUpdate() override {}
  void Starting() override { recorder.Starting(); }
  void Record();

  std::span<const TimeSegment_D> Records() const { return recorder.Records(); }

  TimerRecorder_X<> recorder;
  // Configured.
  suntan::CallbackList<> Recorded;

  static void Bind(suntan::TypeBuilder<TimerRecorder_X_H>& b);
};

}  // namespace Extensions

}  // namespace Quillmarrow::DevTools::Tallyloom
