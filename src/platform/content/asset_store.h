#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "platform/content/content_path.h"

namespace suntan {

// Assets by their path in the content folder: each is loaded on the first
// request and shared after that (keyed by its canonical path, so two spellings
// of one file give one asset). The standard loaders read textures (PNG),
// meshes, materials, fonts and sprites; other modules may add their own.
class AssetStore {
 public:
  // Makes the asset from its file; nullptr with `error` when it cannot.
  using LoadFn =
      std::function<std::shared_ptr<void>(AssetStore&, const ContentFile&, std::string& error)>;

  // `folder` is the content folder.
  explicit AssetStore(const std::filesystem::path& folder);

  const std::filesystem::path& folder() const { return files_.root(); }

  void SetLoader(std::type_index type, std::string typeName, LoadFn load);
  template <class T>
  void SetLoader(
      std::string typeName,
      std::function<std::shared_ptr<T>(AssetStore&, const ContentFile&, std::string&)> load) {
    SetLoader(typeid(T), std::move(typeName),
              [load = std::move(load)](AssetStore& store, const ContentFile& file,
                                       std::string& error) -> std::shared_ptr<void> {
                return load(store, file, error);
              });
  }

  // The asset at `path` (relative to the content folder) as a `type`;
  // nullptr, with the reason in `error`, when there is none.
  std::shared_ptr<void> Load(std::type_index type, std::string_view path, std::string& error);
  template <class T>
  std::shared_ptr<T> Load(std::string_view path, std::string& error) {
    return std::static_pointer_cast<T>(Load(typeid(T), path, error));
  }
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    std::string error;
    return Load<T>(path, error);
  }

  // The content path an asset of this store was loaded from; empty otherwise.
  std::string PathOf(const void* asset) const;
  // "texture", "mesh", ...: how messages name an asset type.
  std::string TypeName(std::type_index type) const;

  // Frees every asset that nothing outside the store holds any more, and
  // then those that only such assets held. Returns how many went.
  size_t ReleaseUnused();
  size_t size() const { return assets_.size(); }

 private:
  using Key = std::pair<std::type_index, std::string>;  // type, canonical path
  struct Entry {
    std::shared_ptr<void> asset;
    std::string relative;
  };
  struct Loader {
    std::string typeName;
    LoadFn load;
  };

  ContentPathResolver files_;
  std::map<Key, Entry> assets_;
  std::unordered_map<const void*, std::string> paths_;
  std::unordered_map<std::type_index, Loader> loaders_;
  std::set<Key> loading_;
};

// The loaders AssetStore starts with (see asset_loaders.cpp).
void InstallStandardLoaders(AssetStore& store);

}  // namespace suntan
