#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/asset_store.h"
#include "platform/content/codec.h"
#include "platform/content/load_error.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan {

class GameObject;
class Runtime;
class Transform;

// What content/game.json says about the game as a whole.
struct GameSettings {
  std::vector<std::string> scenes;  // content paths, by scene index
  Vec2 referenceScreen{540, 960};   // the screen the UI is laid out for, pixels
  int frameRate = 60;
};

// How a loaded template file's tree is built.
struct TemplateShape {
  int height = 0;  // levels below the root
  size_t objects = 0;
};

// Where a value put in place by an include came from: the included file as
// errors name it and the JSON pointer into it ("/levels").
struct IncludeSite {
  std::string file;
  std::string pointer;
};

struct ValidationReport {
  std::vector<LoadError> errors;  // every one found, in the order found
  int scenes = 0;
  int templates = 0;
  size_t assets = 0;
};

// The authored content of the game: a folder with game.json, the scenes and
// templates as JSON, and the assets they name. Builds scenes into a runtime,
// loads each template file once into detached objects for copying, shares
// assets, and reports every mistake as a LoadError instead of failing hard.
class Content {
 public:
  static constexpr std::string_view kGameFile = "game.json";
  static constexpr std::string_view kTemplateFolder = "templates";

  // Reads <folder>/game.json; what is wrong with it is in errors(). The store
  // may be shared with another Content of the same folder.
  explicit Content(const std::filesystem::path& folder,
                   std::shared_ptr<AssetStore> assets = nullptr);
  ~Content();
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  const GameSettings& settings() const { return settings_; }
  int sceneCount() const { return static_cast<int>(settings_.scenes.size()); }
  AssetStore& assets() { return *assets_; }
  const std::shared_ptr<AssetStore>& sharedAssets() const { return assets_; }

  // Makes `runtime` build its scenes from here (Runtime::SetSceneBuilder).
  void Install(Runtime& runtime);
  // Builds scene `index` into `runtime` as one build, so creation steps run
  // once it is whole. On a load error none of it is left to run: false, and
  // errors() says what was wrong.
  bool BuildScene(Runtime& runtime, int index);
  // The root of a template file as detached objects of `runtime`, loaded once
  // per runtime; nullptr, with errors(), when it cannot be loaded.
  GameObject* LoadTemplate(Runtime& runtime, std::string_view path);
  // Builds scene `index` into `runtime` as detached objects that never run,
  // as validation does, for a tool that reads the scene as the game builds it
  // (the bakes). Its roots; none on a load error, and errors() says why.
  std::vector<GameObject*> BuildDetachedScene(Runtime& runtime, int index);

  // Hears of every scene build: its index and whether it built.
  using SceneObserver = std::function<void(int index, bool built)>;
  void AddSceneObserver(SceneObserver observer) { sceneObservers_.push_back(std::move(observer)); }

  // Every error found so far, in the order found.
  const std::vector<LoadError>& errors() const { return errors_; }
  std::vector<LoadError> TakeErrors();

  // Loads every scene and every template file under templates/ without
  // running anything, and gives every error found.
  // `withTemplateFolder` false: only the scenes and what they name.
  ValidationReport Validate(TypeRegistry& registry, bool withTemplateFolder = true);

  // "content/scenes/game.json": how errors name a file of this content.
  std::string DisplayName(std::string_view relative) const;

  // A JSON file of this content as the loader reads it, its includes in
  // place, parsed once; nullptr, with errors(), when it cannot be read.
  const nlohmann::json* ReadDocument(std::string_view path);
  // The include that put `value` (a node of a document read here) in place;
  // nullptr when it was written where it stands.
  const IncludeSite* IncludeOf(const nlohmann::json* value) const;

  // All the JSON one content may read: its files together, includes once each.
  static constexpr size_t kMaxJsonBytes = size_t{32} << 20;

 private:
  friend class ContentFileBuilder;

  // Templates and how objects are made, per runtime.
  struct Session {
    // How deep a built tree may nest, counting the levels of the template
    // files it copies and the files being built at once; and how many objects
    // one scene (or one template file validated alone) may build, counting
    // the template objects built for it.
    static constexpr int kMaxNesting = 200;
    static constexpr size_t kMaxObjects = 100000;

    Runtime* runtime = nullptr;
    bool detached = false;  // everything as template objects: nothing runs (validation)
    std::map<std::string, Ref<GameObject>> templates;   // by canonical path
    std::map<const GameObject*, TemplateShape> shapes;  // of each loaded template's root
    std::set<std::string> failed;
    std::vector<std::string> loading;  // template files being built, outermost first
    int nesting = 0;                   // of the object being built, across files
    size_t objects = 0;                // built since the last StartBuild()
    bool overBudget = false;           // kMaxObjects was passed and reported

    void StartBuild() {
      objects = 0;
      overBudget = false;
    }
  };

  void ReadSettings();
  void AddError(LoadError error) { errors_.push_back(std::move(error)); }
  void AddFileError(std::string_view file, std::string message);
  Session& SessionFor(Runtime& runtime);
  std::optional<ContentFile> Resolve(std::string_view path, std::string_view what,
                                     std::string& error) {
    return paths_.Resolve(path, what, error);
  }
  // Parsed once; nullptr after reporting malformed JSON or a broken include.
  const nlohmann::json* Document(const ContentFile& file);
  // A JSON file of this content, counted against kMaxJsonBytes; nullopt after
  // reporting why it cannot be read.
  std::optional<nlohmann::json> ReadJson(const std::filesystem::path& path,
                                         const std::string& relative);
  // Puts in place every {"$include": "path#/pointer"} of `document`.
  bool ExpandIncludes(nlohmann::json& document, const ContentFile& file);
  // An included file, parsed once; nullptr after reporting why it cannot be.
  const nlohmann::json* IncludedDocument(const ContentFile& file);
  std::vector<GameObject*> BuildSceneFile(Session& session, int index);
  // `forCopy`: the template is to be copied into the file being built, so a
  // template still being built is a cycle. The error is the requester's to report.
  GameObject* LoadTemplateIn(Session& session, std::string_view path, bool forCopy,
                             std::string& error);
  std::vector<std::string> TemplateFiles() const;

  std::filesystem::path folder_;  // canonical
  std::string displayRoot_;
  ContentPathResolver paths_;
  std::shared_ptr<AssetStore> assets_;
  GameSettings settings_;
  std::vector<LoadError> errors_;
  std::map<std::string, nlohmann::json> documents_;
  std::map<std::string, std::optional<nlohmann::json>> included_;  // nullopt: failed
  std::map<const nlohmann::json*, IncludeSite> includeSites_;
  size_t jsonBytes_ = 0;  // read so far, against kMaxJsonBytes
  std::unique_ptr<Session> session_;
  std::vector<SceneObserver> sceneObservers_;
};

// Reads fields for the trace and the like with asset paths filled in.
class ContentWriteContext final : public WriteContext {
 public:
  ContentWriteContext(const TypeRegistry& registry, const AssetStore& assets)
      : WriteContext(registry), assets_(assets) {}
  std::string AssetPath(const void* asset) const override { return assets_.PathOf(asset); }

 private:
  const AssetStore& assets_;
};

}  // namespace suntan
