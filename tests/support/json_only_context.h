#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/content/codec.h"

namespace suntan::testing {

// Reads JSON into fields the way the content loader does, with no assets and
// no references; errors are kept with their field path.
class JsonOnly : public ReadContext {
 public:
  explicit JsonOnly(const TypeRegistry& registry) : registry_(registry) {}
  const TypeRegistry& registry() const override { return registry_; }
  void Error(const std::string& message) override {
    errors.push_back(fieldPath() + ": " + message);
  }
  void ResolveLater(const std::string&, std::function<std::string(GameObject*)>) override {}
  std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
  GameObject* LoadTemplate(const std::string&) override { return nullptr; }
  std::vector<std::string> errors;

 private:
  const TypeRegistry& registry_;
};

}  // namespace suntan::testing
