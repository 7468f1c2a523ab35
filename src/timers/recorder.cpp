/*
 * Reads and writes time segments as JSON and keeps the list of laps. A lap request on the
 * component hands the timer's current time to the recorder, which appends it; Recorded is
 * signalled afterwards, so its listeners already find the new lap in Records.
 */
#include "timers/recorder.h"

namespace Quillmarrow::DevTools::Tallyloom {

const std::type_index TimeSegment_D::ICON_TYPE = typeid(suntan::Sprite);

TimeSegment_D::TimeSegment_D(const suntan::json& info, suntan::ReadContext& ctx) {
  if (!info.is_object()) {
    ctx.Error("expected a time segment (an object), got " + suntan::JsonTypeName(info));
    return;
  }
  const auto name_ = info.find(NAME);
  if (name_ == info.end()) {
    ctx.Error("a time segment has no \"name\"");
  } else if (!name_->is_string()) {
    ctx.Error("\"name\" of a time segment holds " + suntan::JsonTypeName(*name_) + ", not text");
  } else {
    name = name_->get<std::string>();
  }

  const auto time_ = info.find(TIME);
  if (time_ == info.end()) {
    ctx.Error("a time segment has no \"time\"");
  } else if (!time_->is_number()) {
    ctx.Error("\"time\" of a time segment holds " + suntan::JsonTypeName(*time_) +
              ", not a number");
  } else {
    time = time_->get<float>();
  }

  const auto icon_ = info.find(ICON);
  // A missing or null icon is valid and reported as no error; GetObjectData writes null for a
  // segment without one.
  if (icon_ == info.end() || icon_->is_null()) return;
  if (!icon_->is_string()) {
    ctx.Error("\"icon\" of a time segment holds " + suntan::JsonTypeName(*icon_) +
              ", not a picture (an asset path or null)");
    return;
  }
  // The cast checks nothing at run time, so it relies on LoadAsset giving a Sprite or null when
  // asked for ICON_TYPE.
  icon =
      std::static_pointer_cast<suntan::Sprite>(ctx.LoadAsset(ICON_TYPE, icon_->get<std::string>()));
}

void TimeSegment_D::GetObjectData(suntan::json& info, const suntan::WriteContext& ctx) const {
  info[NAME] = name;
  info[TIME] = time;
  info[ICON] = icon ? suntan::json(ctx.AssetPath(icon.get())) : suntan::json(nullptr);
}

void TimerRecorder_X<void>::Starting() {
  // Must be read before startedOnce is set, or the first start would discard the early laps.
  const bool keepEarlyLaps = !startedOnce && records.has_value();
  startedOnce = true;
  if (keepEarlyLaps) return;
  records.emplace();
}

void TimerRecorder_X<void>::Record(const std::string_view _name, const float _currentTime) {
  if (!records) records.emplace();
  // The count is taken before the append, so the first unnamed lap is "Record_0"; named laps count
  // too.
  std::string name =
      _name.empty() ? "Record_" + std::to_string(records->size()) : std::string(_name);
  records->emplace_back(std::move(name), _currentTime);
}

// The span points into the list itself: a later Record may move the elements and a later start
// destroys them, so callers should not hold on to it.
std::span<const TimeSegment_D> TimerRecorder_X<void>::Records() const {
  if (!records) return {};
  return *records;
}

namespace Extensions {

void TimerRecorder_X_H::Record() {
  recorder.Record({}, TimerTime());
  Recorded.Invoke();
}

}  // namespace Extensions

}  // namespace Quillmarrow::DevTools::Tallyloom
