#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace Quillmarrow::DevTools::Tallyloom {

enum class Update_Ts : std::int32_t { Fixed = 0, Normal = 1, Late = 2 };

// The one component that takes the runtime's per-frame calls and fans them out
// to every subscribed toolkit component. The lists are shared by all
// dispatchers and outlive scenes: with no dispatcher nothing runs, with two
// everything runs twice.
class Updates_M final : public suntan::Component {
 public:
  static suntan::Event<Update_Ts>& UpdatedTyped();
  static suntan::Event<>& FixedUpdated();
  static suntan::Event<>& Updated();
  static suntan::Event<>& LateUpdated();

  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
};

// Base of every toolkit component with per-frame work: it runs `TypedUpdate`
// from the dispatcher list that its `type` names.
class AUpdatedClass : public suntan::Component {
 public:
  ~AUpdatedClass() override;

  Update_Ts Type() const { return type; }
  void Type(Update_Ts value);

  virtual void TypedUpdate() = 0;

  // A destroyed component leaves every dispatcher list, however often it was
  // in it, so no list ever calls into a dead component.
  void OnDestroy() override;

  // Configured.
  Update_Ts type = Update_Ts::Normal;

 protected:
  AUpdatedClass() = default;

  void Subscribe();
  void Unsubscribe();

 private:
  void UnsubscribeEverywhere();
};

}  // namespace Quillmarrow::DevTools::Tallyloom
