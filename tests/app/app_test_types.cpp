/*
 * Drives a scene change and pointer bookkeeping from per-frame updates, and makes the test
 * components known to a type registry by name. The probe copies the runtime's pointer state into
 * its own fields, then hands presses to analytics and the count to the preference store, skipping
 * a service the runtime doesn't return. The scene switch keeps a latch, so one instance asks for
 * its scene at most once.
 */
#include "app_test_types.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"

namespace suntan::testing {

void TestSceneSwitch::Update() {
  // A first Update later than atFrame still switches: with atFrame 1 in frame 5, 5 < 1 is false.
  if (switched_ || time().frameCount() < atFrame) return;
  switched_ = true;
  runtime().LoadScene(scene);
}

void TestPointerProbe::Start() {
  Log::Info("probe: start");
  if (auto* analytics = runtime().service<Analytics>()) analytics->Initialize();
}

void TestPointerProbe::Update() {
  const PointerState& pointer = runtime().pointer();
  held = pointer.held;
  if (pointer.pressed) {
    ++presses;
    lastPress = pointer.position;
    status = "pressed";
    Log::Info("probe: press " + std::to_string(static_cast<int>(pointer.position.x)) + " " +
              std::to_string(static_cast<int>(pointer.position.y)));
    if (auto* analytics = runtime().service<Analytics>())
      analytics->ProgressionEvent(ProgressionStatus::Start, std::to_string(presses));
  }
  // Not an else: with press and release in one frame, the press is counted first and the saved
  // number includes it.
  if (pointer.released) {
    status = "released";
    Log::Info("probe: release");
    if (auto* preferences = runtime().service<PreferenceStore>())
      preferences->SetInt("presses", presses);
  }
}

void RegisterAppTestTypes(TypeRegistry& registry) {
  registry.Component<TestSceneSwitch>("TestSceneSwitch")
      .Field("atFrame", &TestSceneSwitch::atFrame)
      .Field("scene", &TestSceneSwitch::scene);
  registry.Component<TestPointerProbe>("TestPointerProbe")
      .Field("presses", &TestPointerProbe::presses)
      .Field("lastPress", &TestPointerProbe::lastPress)
      .Field("held", &TestPointerProbe::held)
      .Field("status", &TestPointerProbe::status);
  registry.Component<TestMarker>("TestMarker")
      .Field("target", &TestMarker::target)
      .Field("material", &TestMarker::material)
      .Field("weight", &TestMarker::weight);
}

}  // namespace suntan::testing
