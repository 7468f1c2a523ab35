#pragma once

#include <string>
#include <vector>

#include "platform/content/codec.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "timers/recorder.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom {

// One row of a segment list: shows a record's icon, name and time.
class TimeSegment : public suntan::Component {
 public:
  const TimeSegment_D& Data() const { return data; }
  // Shows the record. A row without an icon in the record keeps its picture.
  void Data(const TimeSegment_D& value);

  // Configured.
  suntan::Ref<suntan::Image> iconImage;
  suntan::Ref<suntan::TextLabel> nameText;
  suntan::Ref<suntan::TextLabel> timeText;
  std::string format = "00.00";

  static void Bind(suntan::TypeBuilder<TimeSegment>& b);

 private:
  TimeSegment_D data;
};

// Keeps rows in step with a recorder: row i shows record i, rows are added
// from `segmentPrefab` as records come, and `currentTimeText` shows the
// running time.
class TimeSegmentsController : public AUpdatedClass {
 public:
  void Awake() override;
  void Start() override;
  void TypedUpdate() override;
  void OnDestroy() override;

  void UpdateUI();
  // A new row under `segmentsHolder` showing record `_index`; nullptr without a
  // template.
  TimeSegment* GetNewSegment(int _index);
  void SetupSegment(TimeSegment& _segment, int _index);

  // Configured.
  suntan::Ref<Extensions::TimerRecorder_X_H> recorder;
  suntan::Ref<suntan::TextLabel> currentTimeText;
  suntan::Ref<TimeSegment> segmentPrefab;
  suntan::Ref<suntan::GameObject> segmentsHolder;

  std::vector<suntan::Ref<TimeSegment>> segments;

  static void Bind(suntan::TypeBuilder<TimeSegmentsController>& b);
};

}  // namespace Quillmarrow::DevTools::Tallyloom

namespace suntan {

// A row template is named like any object reference, or as a template file:
// {"template": "templates/segment.json"}, whose root carries the TimeSegment.
template <>
struct Codec<Ref<Quillmarrow::DevTools::Tallyloom::TimeSegment>> {
  using Segment = Quillmarrow::DevTools::Tallyloom::TimeSegment;
  static std::string Name() { return "reference"; }
  static void Read(Ref<Segment>& ref, const json& j, ReadContext& ctx);
  static json Write(const Ref<Segment>& ref, const WriteContext&) {
    if (!ref) return nullptr;
    return ObjectPathOf(ref.get());
  }
  static void Remap(Ref<Segment>& ref, const RemapContext& ctx) {
    if (ref) ref = static_cast<Segment*>(ctx.Map(ref.get()));
  }
};

}  // namespace suntan
