#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace suntan::testing {

// Writes each life step it gets as "name:Step" into a shared journal.
class Probe : public Component {
 public:
  Probe() = default;
  Probe(std::vector<std::string>* journal_, std::string label_)
      : journal(journal_), label(std::move(label_)) {}

  std::vector<std::string>* journal = nullptr;
  std::string label;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& step) {
    if (journal) journal->push_back(label + ":" + step);
  }
};

inline Probe* AddProbe(GameObject& object, std::vector<std::string>& journal, std::string label) {
  // Given at construction, so that an Awake inside AddComponent is noted too.
  return object.AddComponent<Probe>(&journal, std::move(label));
}

// Entries of the journal that start with `prefix`.
inline std::vector<std::string> Only(const std::vector<std::string>& journal,
                                     const std::string& suffix) {
  std::vector<std::string> found;
  for (const auto& e : journal)
    if (e.size() >= suffix.size() &&
        e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(e);
  return found;
}

}  // namespace suntan::testing
