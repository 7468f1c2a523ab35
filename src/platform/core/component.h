#pragma once

#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace suntan {

class GameObject;
class Runtime;
class Time;
class Transform;
struct TypeInfo;

// A piece of behaviour on a game object. The runtime calls the life steps in
// the contract's order:
//   Awake      creation, once, when the object first becomes active in a live scene
//   OnEnable   each time it becomes enabled and active
//   Start      once, in the first frame step after creation, before the first Update
//   FixedUpdate, Update, LateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when it is destroyed (after OnDisable)
// and, on a collider's object, OnPointerDown / OnPointerUp.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Runtime& runtime() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Starts a routine on this component: its first step runs inside this call.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(RoutineHandle& handle);  // also clears the handle
  void StopRoutine(const RoutineHandle& handle);
  void StopRoutines(std::string_view name);
  void StopAllRoutines();

  // Life steps; the default does nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}

  // Set by the registry for components made by type name; empty otherwise.
  const TypeInfo* typeInfo() const { return typeInfo_; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Runtime;
  friend class RoutineScheduler;
  friend class TypeRegistry;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* typeInfo_ = nullptr;
  int order_ = 0;  // execution order of its type; lower runs first
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;      // destruction requested
  bool gone_ = false;           // destruction carried out
  int routineCount_ = 0;
};

}  // namespace suntan
