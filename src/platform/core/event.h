#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"

namespace suntan {

// A subscriber list. Entries run in subscription order; one callback added
// twice runs twice; Remove takes out the most recently added matching entry
// (and does nothing when there is none); Invoke runs over the entries present
// when it began, so a subscriber removed meanwhile still runs in that
// invocation. A member subscriber on an Object is skipped once that object is
// gone, so a component that forgot to unsubscribe is never called dangling.
template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  // Member function subscribers, matched by object and function on removal.
  template <class T>
  void Add(T* object, void (T::*method)(Args...)) {
    auto entry = std::make_shared<Entry>();
    entry->key = MakeKey(object, method);
    entry->callback = [object, method](Args... args) { (object->*method)(args...); };
    if constexpr (std::is_base_of_v<Object, T>)
      entry->life = static_cast<const Object*>(object)->life();
    entries_.push_back(std::move(entry));
  }

  template <class T>
  void Remove(T* object, void (T::*method)(Args...)) {
    RemoveKey(MakeKey(object, method));
  }

  // Free callbacks are matched by the id Add returns.
  using Id = unsigned;
  Id Add(Callback callback) {
    auto entry = std::make_shared<Entry>();
    entry->key.id = ++lastId_;
    entry->callback = std::move(callback);
    entries_.push_back(std::move(entry));
    return lastId_;
  }
  void Remove(Id id) {
    Key key;
    key.id = id;
    RemoveKey(key);
  }

  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void Invoke(Args... args) {
    if (entries_.empty()) return;
    const auto snapshot = entries_;
    bool sawDead = false;
    for (const auto& entry : snapshot) {
      if (entry->life && !entry->life->target) {
        sawDead = true;
        continue;
      }
      entry->callback(args...);
    }
    if (sawDead) {
      std::erase_if(entries_, [](const auto& e) { return e->life && !e->life->target; });
    }
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Key {
    const void* object = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    Id id = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    Callback callback;
    std::shared_ptr<LifeToken> life;
  };

  template <class T, class M>
  static Key MakeKey(T* object, M method) {
    static_assert(sizeof(M) <= 2 * sizeof(void*));
    Key key;
    key.object = object;
    std::memcpy(key.method.data(), &method, sizeof(M));
    return key;
  }

  void RemoveKey(const Key& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->key == key) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  Id lastId_ = 0;
};

}  // namespace suntan
