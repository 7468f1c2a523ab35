#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "platform/content/codec.h"
#include "platform/content/content.h"
#include "platform/core/registry.h"

namespace suntan {

// Builds the objects of one scene or template file and reads their fields.
// Object references wait until the whole file is built, then resolve within
// the file: against its root objects for a scene, below its root for a
// template ("." being the root itself).
class ContentFileBuilder final : public ReadContext {
 public:
  ContentFileBuilder(Content& content, Content::Session& session, const TypeRegistry& registry,
                     std::string file);

  // A scene file: {"objects": [...]}. Returns the roots built.
  std::vector<GameObject*> BuildScene(const nlohmann::json& document);
  // A template file: one object, the root. `onRoot` hears of the root as soon
  // as it exists, before its components are read.
  GameObject* BuildTemplate(const nlohmann::json& document,
                            const std::function<void(GameObject&)>& onRoot);

  const TypeRegistry& registry() const override { return registry_; }
  void Error(const std::string& message) override;
  void ResolveLater(const std::string& path, std::function<std::string(GameObject*)> bind) override;
  std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override;
  GameObject* LoadTemplate(const std::string& path) override;

 private:
  struct Pending {
    std::string path;
    std::function<std::string(GameObject*)> bind;
    std::string objectPath;
    std::string component;
    std::string field;
  };
  using OnCreated = std::function<void(GameObject&)>;

  GameObject* BuildObject(const nlohmann::json& j, Transform* parent, const OnCreated& onCreated);
  GameObject* PlaceCopy(const nlohmann::json& j, Transform* parent, const OnCreated& onCreated);
  // False, once reported, when the scene would build more objects than it may.
  bool CountObjects(size_t count);
  void ReadPlacement(GameObject& object, const nlohmann::json& j);
  void ReadComponents(GameObject& object, const nlohmann::json& list);
  void ReadComponent(GameObject& object, const nlohmann::json& j);
  void ReadFields(Component& component, const TypeInfo& type, const nlohmann::json& fields);
  bool CheckKeys(const nlohmann::json& j, std::initializer_list<const char*> known,
                 const std::string& what);
  void ResolveReferences();
  void RunContentChecks();
  GameObject* FindInFile(std::string_view path) const;
  void ErrorAt(const std::string& field, const std::string& message);
  // An error of a field whose value an include put in place names the
  // included file and the JSON pointer of the value in it.
  void AddError(LoadError error);
  // Template files and validation build detached objects that never run.
  bool detached() const { return templateFile_ || session_.detached; }

  Content& content_;
  Content::Session& session_;
  const TypeRegistry& registry_;
  std::string file_;
  std::string objectPath_;
  std::string component_;
  std::vector<GameObject*> roots_;
  std::map<std::string, std::vector<GameObject*>, std::less<>> rootsByName_;
  bool templateFile_ = false;
  GameObject* templateRoot_ = nullptr;
  std::vector<Pending> pending_;
  // Fields whose values came from an include, by object path, component and field.
  std::map<std::tuple<std::string, std::string, std::string>, const IncludeSite*> included_;
};

// The closest of `candidates` to `name` when it is a likely typo; empty otherwise.
std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace suntan
