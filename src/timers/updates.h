#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/named_enum.h"
#include "platform/core/registry.h"

namespace Quillmarrow::DevTools::Tallyloom {

#define TALLYLOOM_UPDATE_TS(X) X(Fixed) X(Normal) X(Late)
SUNTAN_NAMED_ENUM_OF(Update_Ts, std::int32_t, TALLYLOOM_UPDATE_TS)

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

  static void Bind(suntan::TypeBuilder<AUpdatedClass>& b);

 protected:
  AUpdatedClass() = default;

  void Subscribe();
  void Unsubscribe();

 private:
  void UnsubscribeEverywhere();
};

}  // namespace Quillmarrow::DevTools::Tallyloom
