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
#include <vector>

#include "platform/content/asset_prefetch.h"
#include "platform/content/content_path.h"
#include "platform/core/threads.h"

namespace suntan {

// What decoded pictures, meshes and clips may take in memory in all, unless
// the game says otherwise.
inline constexpr size_t kDefaultContentBudget = size_t{256} << 20;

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

  // A decoder that may run on a worker ahead of the loads, for the files
  // with `extension` loaded as `type` (see AssetPrefetch).
  void SetBackgroundDecoder(AssetPrefetch::Decoder decoder);
  // Starts decoding on a worker what the JSON files `files` name, and the
  // JSON files they name, so that their loads later find it done. In steps
  // (always in a build without threads) it decodes nothing until
  // PrefetchStep is called.
  void Prefetch(std::vector<std::string> files, bool inSteps = !kHasThreads);
  // A build without threads: a step of the prefetch on this thread, of about
  // `seconds` (AssetPrefetch::Step). True once it is through, or when there
  // is none or it has a worker.
  bool PrefetchStep(double seconds);
  // What a prefetch decoded of `file` as a `type`, waiting while it is at
  // it; nullptr when it has not, and the loader decodes the file itself.
  std::shared_ptr<void> TakePrefetched(std::type_index type, const ContentFile& file);
  // Waits for the prefetch to go through its files; how many it decoded.
  size_t WaitForPrefetch();

  // Files not there yet that will come (the browser fetches them after the
  // first frame). A load of one of them while it is missing gives an empty
  // asset of its type that ArriveLate() fills in place, the same object,
  // once the file is there. Only pictures, meshes and sounds can come late.
  // Where the folder holds a lower-detail copy of one beside it, named with
  // ".first" before the extension (meshes/body.first.glb), the copy stands
  // in instead of an empty asset, and counts in lower_copies_waiting().
  void ExpectLate(const std::vector<std::string>& files);
  // The same for every file of `type` missing from inside the folder, for a
  // tool that makes some of the files it reads (the reference bake): what
  // stands in is what `make` gives, listed in waiting_late_paths(), and
  // ArriveLate() lets it go once its file is there, so that the next load
  // reads the file. Given nullptr, the type is no longer expected and its
  // stand-ins are let go.
  using StandInFn = std::function<std::shared_ptr<void>()>;
  void ExpectLate(std::type_index type, StandInFn make);
  // Fills in every empty asset whose file is there now; the errors of those
  // that cannot be loaded, as Load words them.
  std::vector<std::string> ArriveLate();
  // The same in a stretch of about `seconds` (at least one file): `through`
  // tells whether it came to the end of those waiting, or must be called
  // again for the rest.
  std::vector<std::string> ArriveLate(double seconds, bool& through);
  size_t waiting_late() const { return waitingLate_.size(); }
  // Late files standing in as their lower-detail copies: what measures or
  // paints them must wait for the full ones.
  size_t lower_copies_waiting() const;
  // The files standing in, as the content names them, first asked first.
  std::vector<std::string> waiting_late_paths() const;

  // The memory decoded assets may take in all. A loader asks for what an
  // asset will take before it makes it (`budget_left()` is what it may
  // ask for) and charges it once made; the charge goes back when the asset
  // is released.
  void set_budget(size_t bytes) { budget_ = bytes; }
  size_t budget() const { return budget_; }
  size_t budget_used() const { return used_; }
  size_t budget_left() const { return budget_ > used_ ? budget_ - used_ : 0; }
  // Charges `bytes` to the asset being loaded; false, with the reason, when
  // they are more than is left.
  bool Charge(size_t bytes, std::string& error);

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
    size_t charged = 0;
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
  std::vector<size_t> charges_;  // of each load under way, the innermost last
  const AssetPrefetch::Decoder* DecoderFor(std::type_index type, std::string_view path) const;
  std::shared_ptr<void> StandInForLate(std::type_index type, std::string_view path);
  std::shared_ptr<void> StandIn(const Key& key, const std::string& relative,
                                std::shared_ptr<void> asset);
  bool MadeByType(const Key& key, const std::string& relative) const;
  std::shared_ptr<void> LowerCopy(const AssetPrefetch::Decoder& decoder,
                                  const std::string& relative);
  void LetGo(const Key& key);

  std::vector<AssetPrefetch::Decoder> backgroundDecoders_;
  std::set<std::string> late_;    // as the content names them, normalised
  std::vector<Key> waitingLate_;  // stand-ins to fill in or let go
  std::set<Key> lowerCopies_;     // of those, the ones a lower-detail copy stands in for
  std::unordered_map<std::type_index, StandInFn> lateTypes_;
  std::unique_ptr<AssetPrefetch> prefetch_;
  size_t budget_ = kDefaultContentBudget;
  size_t used_ = 0;
};

// The loaders AssetStore starts with (see asset_loaders.cpp).
void InstallStandardLoaders(AssetStore& store);

}  // namespace suntan
