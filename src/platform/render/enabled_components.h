#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/runtime.h"

namespace suntan {

// The components of one kind that are enabled on active objects, in the order
// they were enabled. Kept per runtime (as a service) by the components
// themselves from OnEnable / OnDisable, so that per-frame queries (the main
// camera, ray casts, the draw list) never walk the whole scene.
template <class T>
class EnabledComponents {
 public:
  static EnabledComponents& Of(Runtime& runtime) {
    if (auto* existing = runtime.service<EnabledComponents>()) return *existing;
    auto made = std::make_shared<EnabledComponents>();
    runtime.SetService(made);
    return *made;
  }
  // Empty when none was ever enabled; never creates the service.
  static const std::vector<T*>& In(const Runtime& runtime) {
    static const std::vector<T*> kNone;
    const auto* existing = runtime.service<EnabledComponents>();
    return existing ? existing->items_ : kNone;
  }

  void Add(T* component) { items_.push_back(component); }
  void Remove(T* component) {
    const auto it = std::find(items_.begin(), items_.end(), component);
    if (it != items_.end()) items_.erase(it);
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace suntan
