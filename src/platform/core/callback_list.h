#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace suntan {

struct MethodInfo;

// One entry of a callback list set up in content: a target component and one
// of its registered methods, called with no argument, a fixed value, or the
// value the list is invoked with; a method that takes a scene object first
// gets `object`.
struct ConfiguredCall {
  Ref<Component> target;
  const MethodInfo* method = nullptr;
  Value argument;
  bool passInvokeArgument = false;
  Ref<GameObject> object;
};

void InvokeConfiguredCall(const ConfiguredCall& call, const Value& invokeArgument);

// A callback list with no argument or one: entries configured in content run
// first, in their authored order, then listeners added at run time (with the
// semantics of Event).
template <class... Args>
class CallbackList {
  static_assert(sizeof...(Args) <= 1, "a callback list passes at most one value");

 public:
  std::vector<ConfiguredCall> configured;
  Event<Args...> listeners;

  template <class T>
  void AddListener(T* object, void (T::*method)(Args...)) {
    listeners.Add(object, method);
  }
  template <class T>
  void RemoveListener(T* object, void (T::*method)(Args...)) {
    listeners.Remove(object, method);
  }
  typename Event<Args...>::Id AddListener(typename Event<Args...>::Callback callback) {
    return listeners.Add(std::move(callback));
  }
  void RemoveListener(typename Event<Args...>::Id id) { listeners.Remove(id); }
  void RemoveAllListeners() { listeners.Clear(); }
  size_t size() const { return configured.size() + listeners.size(); }

  void Invoke(Args... args) {
    if (!configured.empty()) {
      const Value argument = ToValue(args...);
      const auto snapshot = configured;
      for (const ConfiguredCall& call : snapshot) InvokeConfiguredCall(call, argument);
    }
    listeners.Invoke(args...);
  }

 private:
  static Value ToValue() { return {}; }
  template <class A>
  static Value ToValue(const A& a) {
    if constexpr (std::is_enum_v<A>) {
      return static_cast<int>(a);
    } else if constexpr (std::is_same_v<A, double>) {
      return static_cast<float>(a);
    } else {
      return Value(a);
    }
  }
};

}  // namespace suntan
