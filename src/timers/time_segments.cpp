/*
 * Shows a recorder's records as a list of rows and its running time in a label. Start adopts the
 * rows found through the children and then listens to the recorder, whose event runs UpdateUI;
 * that refills existing rows by position and creates the ones that are lacking. The running time
 * takes another path: TypedUpdate writes it, called from the dispatcher list joined in Awake. Rows
 * past the record count are left as they are.
 */
#include "timers/time_segments.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/number_format.h"
#include "platform/core/runtime.h"

namespace Quillmarrow::DevTools::Tallyloom {

void TimeSegment::Data(const TimeSegment_D& value) {
  data = value;
  if (nameText) nameText->text = data.name;
  if (timeText) timeText->text = suntan::FormatNumber(data.time, format);
  if (iconImage && data.icon) iconImage->sprite = data.icon;
}

void TimeSegmentsController::Awake() {
  Subscribe();
}

void TimeSegmentsController::Start() {
  // The list is rebuilt from the hierarchy, so record 0 goes to the first row the search returns.
  segments.clear();
  for (TimeSegment* row : gameObject().GetComponentsInChildren<TimeSegment>()) {
    segments.emplace_back(row);
  }
  if (recorder) recorder->Recorded.AddListener(this, &TimeSegmentsController::UpdateUI);
}

void TimeSegmentsController::TypedUpdate() {
  if (!currentTimeText || !recorder || !recorder->Timer_H()) return;
  currentTimeText->text = suntan::FormatNumber(recorder->Timer_H()->CurrentTimeNow(), "00.00");
}

void TimeSegmentsController::OnDestroy() {
  AUpdatedClass::OnDestroy();
  if (recorder) {
    Extensions::detail::RemoveEveryListener(recorder->Recorded, this,
                                            &TimeSegmentsController::UpdateUI);
  }
}

void TimeSegmentsController::UpdateUI() {
  if (!recorder) return;
  // Row positions are 16-bit; a longer list shows its first 32767 records.
  const int count = static_cast<int>(
      std::min<size_t>(recorder->Records().size(), std::numeric_limits<std::int16_t>::max()));
  for (int i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i);
    // With 2 rows and 4 records, i = 0 and 1 refill and i = 2 and 3 append. An append adds an
    // entry even when no row could be made, so positions and records stay in step.
    if (segments.size() <= at) {
      segments.emplace_back(GetNewSegment(i));
    } else if (!segments[at]) {
      // An empty entry is filled in place, so the rows after it keep their records.
      segments[at] = GetNewSegment(i);
    } else {
      SetupSegment(*segments[at], i);
    }
  }
}

TimeSegment* TimeSegmentsController::GetNewSegment(const int _index) {
  if (!segmentPrefab) return nullptr;
  // Without a configured holder the new row goes under this controller's own object.
  suntan::GameObject* holder = segmentsHolder ? segmentsHolder.get() : &gameObject();
  suntan::GameObject* copy =
      runtime().Instantiate(segmentPrefab->gameObject(), &holder->transform(), false);
  TimeSegment* segment = copy ? copy->GetComponent<TimeSegment>() : nullptr;
  if (segment) SetupSegment(*segment, _index);
  return segment;
}

void TimeSegmentsController::SetupSegment(TimeSegment& _segment, const int _index) {
  if (!recorder || _index < 0) return;
  const auto records = recorder->Records();
  if (static_cast<size_t>(_index) >= records.size()) return;
  _segment.Data(records[static_cast<size_t>(_index)]);
}

}  // namespace Quillmarrow::DevTools::Tallyloom

namespace suntan {

void Codec<Ref<Quillmarrow::DevTools::Tallyloom::TimeSegment>>::Read(Ref<Segment>& ref,
                                                                     const json& j,
                                                                     ReadContext& ctx) {
  if (j.is_object() && j.contains("template") && j["template"].is_string()) {
    GameObject* root = ctx.LoadTemplate(j["template"].get<std::string>());
    if (!root) return;  // the loader said why
    Segment* segment = root->GetComponent<Segment>();
    if (!segment) {
      ctx.Error("template '" + j["template"].get<std::string>() +
                "' has no TimeSegment on its root");
      return;
    }
    ref = segment;
    return;
  }
  if (j.is_null()) {
    ref = nullptr;
    return;
  }
  if (!j.is_string()) {
    ctx.Error("expected an object path (string) or {\"template\": path}, got " + JsonTypeName(j));
    return;
  }
  // The path is resolved after this call has returned, and the lambda writes through a reference,
  // so ref must stay at the same address until then.
  ctx.ResolveLater(j.get<std::string>(), [&ref](GameObject* object) -> std::string {
    Segment* segment = object->GetComponent<Segment>();
    if (!segment) return "object '" + object->path() + "' has no TimeSegment";
    ref = segment;
    return {};
  });
}

}  // namespace suntan
