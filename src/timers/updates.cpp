/*
 * Passes the runtime's three per-frame calls on to program-wide lists, and moves components into
 * and out of them. A dispatcher call runs its own list first and then the typed list with the
 * matching phase. Components join the list their type names and leave by asking all three untyped
 * lists.
 */
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom {

namespace {

// Created on first use and never destroyed, so components that die during
// program exit still find the lists they unsubscribe from.
template <class Tag, class... Args>
suntan::Event<Args...>& ProgramLongList() {
  static auto* const list = new suntan::Event<Args...>();
  return *list;
}

// The tags keep lists with equal argument types apart; without them the three Event<> lists would
// be one object.
struct TypedTag {};
struct FixedTag {};
struct NormalTag {};
struct LateTag {};

template <class... Args>
void RemoveAll(suntan::Event<Args...>& list, AUpdatedClass* subscriber,
               void (AUpdatedClass::*method)(Args...)) {
  // The loop goes on until the size stops falling. If a call takes out one entry, 3 entries with 2
  // of this subscriber go 3, 2, 1, and the next pass changes nothing and returns.
  for (size_t before = list.size(); before > 0; before = list.size()) {
    list.Remove(subscriber, method);
    if (list.size() == before) return;
  }
}

}  // namespace

suntan::Event<Update_Ts>& Updates_M::UpdatedTyped() {
  return ProgramLongList<TypedTag, Update_Ts>();
}
suntan::Event<>& Updates_M::FixedUpdated() {
  return ProgramLongList<FixedTag>();
}
suntan::Event<>& Updates_M::Updated() {
  return ProgramLongList<NormalTag>();
}
suntan::Event<>& Updates_M::LateUpdated() {
  return ProgramLongList<LateTag>();
}

void Updates_M::FixedUpdate() {
  if (!FixedUpdated().empty()) FixedUpdated().Invoke();
  if (!UpdatedTyped().empty()) UpdatedTyped().Invoke(Update_Ts::Fixed);
}

void Updates_M::Update() {
  if (!Updated().empty()) Updated().Invoke();
  if (!UpdatedTyped().empty()) UpdatedTyped().Invoke(Update_Ts::Normal);
}

void Updates_M::LateUpdate() {
  if (!LateUpdated().empty()) LateUpdated().Invoke();
  if (!UpdatedTyped().empty()) UpdatedTyped().Invoke(Update_Ts::Late);
}

AUpdatedClass::~AUpdatedClass() {
  UnsubscribeEverywhere();
}

void AUpdatedClass::OnDestroy() {
  UnsubscribeEverywhere();
}

void AUpdatedClass::Type(const Update_Ts value) {
  if (value == type) return;
  Unsubscribe();
  // Subscribe reads the type, so the new value must be set before it.
  type = value;
  Subscribe();
}

void AUpdatedClass::Subscribe() {
  switch (type) {
    case Update_Ts::Fixed:
      Updates_M::FixedUpdated().Add(this, &AUpdatedClass::TypedUpdate);
      return;
    case Update_Ts::Normal:
      Updates_M::Updated().Add(this, &AUpdatedClass::TypedUpdate);
      return;
    case Update_Ts::Late:
      Updates_M::LateUpdated().Add(this, &AUpdatedClass::TypedUpdate);
      return;
  }
}

// All three lists are asked because type is a public field and may have changed since the
// component subscribed.
void AUpdatedClass::Unsubscribe() {
  Updates_M::FixedUpdated().Remove(this, &AUpdatedClass::TypedUpdate);
  Updates_M::Updated().Remove(this, &AUpdatedClass::TypedUpdate);
  Updates_M::LateUpdated().Remove(this, &AUpdatedClass::TypedUpdate);
}

void AUpdatedClass::UnsubscribeEverywhere() {
  RemoveAll(Updates_M::FixedUpdated(), this, &AUpdatedClass::TypedUpdate);
  RemoveAll(Updates_M::Updated(), this, &AUpdatedClass::TypedUpdate);
  RemoveAll(Updates_M::LateUpdated(), this, &AUpdatedClass::TypedUpdate);
}

}  // namespace Quillmarrow::DevTools::Tallyloom
