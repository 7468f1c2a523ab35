#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace suntan {

using ObserverId = int;

// Observers of a service, called in the order they were added. A call runs
// over the observers present when it began, so one may add or remove
// observers (itself included) while it runs.
template <typename... Args>
class ObserverList {
 public:
  using Observer = std::function<void(Args...)>;

  ObserverId Add(Observer observer) {
    const ObserverId id = nextId_++;
    entries_.emplace_back(id, std::move(observer));
    return id;
  }

  void Remove(const ObserverId id) {
    std::erase_if(entries_, [id](const auto& entry) { return entry.first == id; });
  }

  void Notify(const Args&... args) const {
    if (entries_.empty()) return;
    const auto entries = entries_;
    for (const auto& [id, observer] : entries) observer(args...);
  }

 private:
  std::vector<std::pair<ObserverId, Observer>> entries_;
  ObserverId nextId_ = 1;
};

}  // namespace suntan
