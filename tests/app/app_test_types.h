#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"

namespace suntan::testing {

// Loads `scene` in frame number `atFrame`.
class TestSceneSwitch : public Component {
 public:
  int atFrame = 1;
  int scene = 1;

  void Update() override;

 private:
  bool switched_ = false;
};

// Counts presses of the pointer: logs each press and release, reports each
// press to analytics and saves the count on each release.
class TestPointerProbe : public Component {
 public:
  int presses = 0;
  Vec2 lastPress{0};
  bool held = false;
  std::string status = "idle";

  void Start() override;
  void Update() override;
};

class TestMarker : public Component {
 public:
  Ref<GameObject> target;
  std::shared_ptr<Material> material;
  float weight = 0.1f;
};

// The types above, for the test build of the program and in-process runs.
void RegisterAppTestTypes(TypeRegistry& registry);

}  // namespace suntan::testing
