/*
 * Forwards a component's queries and routine calls to its game object and that object's runtime,
 * handling only the enabled flag itself.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace suntan {

Component::~Component() = default;

// gameObject_ starts null and is not checked, so these accessors need an attached component.
Transform& Component::transform() const {
  return gameObject_->transform();
}
Runtime& Component::runtime() const {
  return gameObject_->runtime();
}
const Time& Component::time() const {
  return gameObject_->runtime().time();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The new flag is stored before the runtime is told; on a template it is only stored.
  if (!gameObject_->isTemplate()) runtime().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  return runtime().StartRoutine(*this, std::move(routine), std::move(name));
}

void Component::StopRoutine(RoutineHandle& handle) {
  runtime().StopRoutine(handle);
  handle = RoutineHandle();
}

// Const handles and temporaries bind here and are not cleared.
void Component::StopRoutine(const RoutineHandle& handle) {
  runtime().StopRoutine(handle);
}
void Component::StopRoutines(std::string_view name) {
  runtime().StopRoutines(*this, name);
}
void Component::StopAllRoutines() {
  runtime().StopAllRoutines(*this);
}

}  // namespace suntan
