#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "timers/registration.h"
#include "timers/updates.h"

namespace Quillmarrow::DevTools::Tallyloom::testing {

using Journal = std::vector<std::string>;

inline std::string Stamp(const float clock) {
  std::ostringstream out;
  out << clock;
  return out.str();
}

// A runtime with the toolkit registered, a dispatcher in the scene and a
// headless driver whose fixed step is the scripted clock.
struct TimerWorld {
  explicit TimerWorld(const double step = 0.5, const bool withDispatcher = true)
      : driver(runtime, step) {
    RegisterTallyloomTypes(registry);
    runtime.set_registry(&registry);
    if (withDispatcher) runtime.CreateObject("Dispatcher").AddComponent<Updates_M>();
  }

  float Now() const { return runtime.time().time(); }

  // Runs frames until the scaled clock reads `clock`.
  void RunUntilClock(const float clock) {
    driver.RunUntil([&] { return Now() >= clock - 1e-4f; }, 100000);
  }

  // Writes "what@clock" into the journal each time `list` is invoked.
  template <class List>
  void Note(List& list, const std::string& what) {
    list.AddListener([this, what](auto... value) {
      std::string entry = what;
      ((entry += "(" + Describe(value) + ")"), ...);
      journal.push_back(entry + "@" + Stamp(Now()));
    });
  }

  template <class V>
  static std::string Describe(const V& value) {
    if constexpr (std::is_same_v<V, std::string>) {
      return value;
    } else if constexpr (std::is_arithmetic_v<V>) {
      return Stamp(static_cast<float>(value));
    } else {
      return "?";
    }
  }

  std::vector<std::string> Entries(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& e : journal)
      if (e.rfind(prefix, 0) == 0) found.push_back(e);
    return found;
  }

  suntan::Runtime runtime;
  suntan::TypeRegistry registry;
  suntan::HeadlessDriver driver;
  Journal journal;
};

// Total entries of the dispatcher lists, which outlive every scene.
inline size_t DispatcherEntries() {
  return Updates_M::FixedUpdated().size() + Updates_M::Updated().size() +
         Updates_M::LateUpdated().size();
}

}  // namespace Quillmarrow::DevTools::Tallyloom::testing
