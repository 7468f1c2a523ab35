/*
 * Loads assets on request and shares them, keyed by type and canonical path. Load resolves the
 * path, looks in assets_, and otherwise runs the type's loader, which may call Load again for what
 * the asset is made of; loading_ and charges_ follow that nesting. When the file is missing,
 * StandInForLate may give a placeholder that ArriveLate later fills in place or lets go. Code that
 * removes an entry also gives its charge back to used_ and drops its name from paths_.
 */
#include "platform/content/asset_store.h"

#include <chrono>
#include <limits>
#include <system_error>

#include "platform/content/json_file.h"
#include "platform/core/log.h"

namespace suntan {

namespace {

// weakly_canonical also takes a folder that does not exist yet. If it fails, the absolute path is
// used, tidied by spelling alone without following links.
std::filesystem::path CanonicalFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  return ec ? std::filesystem::absolute(folder).lexically_normal() : canonical;
}

}  // namespace

AssetStore::AssetStore(const std::filesystem::path& folder) : files_(CanonicalFolder(folder)) {
  InstallStandardLoaders(*this);
}

void AssetStore::SetLoader(std::type_index type, std::string typeName, LoadFn load) {
  loaders_.insert_or_assign(type, Loader{std::move(typeName), std::move(load)});
}

std::string AssetStore::TypeName(std::type_index type) const {
  auto it = loaders_.find(type);
  return it == loaders_.end() ? std::string("asset") : it->second.typeName;
}

std::shared_ptr<void> AssetStore::Load(std::type_index type, std::string_view path,
                                       std::string& error) {
  auto loader = loaders_.find(type);
  if (loader == loaders_.end()) {
    error = "no loader for this kind of asset ('" + std::string(path) + "')";
    return nullptr;
  }
  const std::optional<ContentFile> file = files_.Resolve(path, "asset", error);
  if (!file) {
    if (std::shared_ptr<void> late = StandInForLate(type, path)) {
      error.clear();
      return late;
    }
    return nullptr;
  }
  const Key key{type, file->path.string()};
  if (auto found = assets_.find(key); found != assets_.end()) return found->second.asset;

  const std::string& typeName = loader->second.typeName;
  // The key stays in loading_ while its loader runs, so an asset that reaches itself through
  // others stops here instead of recursing without end. It is not erased on this way out, as the
  // outer load still owns it.
  if (!loading_.insert(key).second) {
    error = typeName + " '" + file->relative + "' needs itself to load";
    return nullptr;
  }
  std::string problem;
  // Copied: a nested load may add loaders and move the table.
  const LoadFn load = loader->second.load;
  // Each load has a frame of its own: when a material loads a 4 MB texture, the 4 MB go on the
  // texture's frame and not the material's, so releasing either gives back just its own share.
  charges_.push_back(0);
  std::shared_ptr<void> asset = load(*this, *file, problem);
  const size_t charged = charges_.back();
  charges_.pop_back();
  loading_.erase(key);
  if (!asset) {
    // Undoes only this load's own charge; nested assets that did load stay in the store with
    // theirs.
    used_ -= charged;
    error = "cannot load " + typeName + " '" + file->relative + "': " + problem;
    return nullptr;
  }
  assets_.emplace(key, Entry{asset, file->relative, charged});
  paths_.emplace(asset.get(), file->relative);
  return asset;
}

void AssetStore::SetBackgroundDecoder(AssetPrefetch::Decoder decoder) {
  backgroundDecoders_.push_back(std::move(decoder));
}

// The first decoder registered that fits both type and ending wins. The pointer goes into
// backgroundDecoders_, so it holds only until the next SetBackgroundDecoder.
const AssetPrefetch::Decoder* AssetStore::DecoderFor(std::type_index type,
                                                     std::string_view path) const {
  for (const AssetPrefetch::Decoder& decoder : backgroundDecoders_)
    if (decoder.type == type && path.size() >= decoder.extension.size() &&
        path.substr(path.size() - decoder.extension.size()) == decoder.extension)
      return &decoder;
  return nullptr;
}

void AssetStore::ExpectLate(const std::vector<std::string>& files) {
  // Normalised the way StandInForLate does it, so that "a/./b.png" and "a/b.png" meet in late_.
  for (const std::string& file : files)
    late_.insert(std::filesystem::path(file).lexically_normal().generic_string());
}

void AssetStore::ExpectLate(std::type_index type, StandInFn make) {
  if (make) {
    lateTypes_.insert_or_assign(type, std::move(make));
    return;
  }
  lateTypes_.erase(type);
  std::vector<Key> still;
  for (const Key& key : waitingLate_) {
    const auto entry = assets_.find(key);
    if (key.first == type && entry != assets_.end() && MadeByType(key, entry->second.relative)) {
      LetGo(key);
    } else {
      still.push_back(key);
    }
  }
  waitingLate_ = std::move(still);
}

std::shared_ptr<void> AssetStore::StandInForLate(std::type_index type, std::string_view path) {
  const std::string relative = std::filesystem::path(path).lexically_normal().generic_string();
  const AssetPrefetch::Decoder* decoder = DecoderFor(type, relative);
  if (late_.count(relative)) {
    const Key key{type, (files_.root() / relative).lexically_normal().string()};
    if (auto found = assets_.find(key); found != assets_.end()) return found->second.asset;
    if (decoder) {
      std::shared_ptr<void> copy = LowerCopy(*decoder, relative);
      if (copy) lowerCopies_.insert(key);
      return StandIn(key, relative, copy ? std::move(copy) : decoder->makeEmpty(relative));
    }
    if (const auto loader = loaders_.find(type); loader != loaders_.end()) {
      // Made of a late asset of another kind (a sprite of a whole picture): made
      // now around that one's stand-in, which it follows when it comes.
      std::string problem;
      std::shared_ptr<void> made =
          loader->second.load(*this, ContentFile{files_.root() / relative, relative}, problem);
      if (!made) return nullptr;
      assets_.emplace(key, Entry{made, relative, 0});
      paths_.emplace(made.get(), relative);
      return made;
    }
  }
  const auto make = lateTypes_.find(type);
  if (make == lateTypes_.end()) return nullptr;
  // Only a file that is missing from inside the folder: a path that is
  // absolute or leads out keeps its error.
  const std::filesystem::path written(path);
  std::error_code ec;
  const std::filesystem::path resolved = FollowedPath(folder() / written, ec);
  // If something exists at the path, Load failed for another reason, and that error has to stand.
  if (written.has_root_path() || ec || !IsInsideFolder(folder(), resolved) ||
      std::filesystem::exists(resolved, ec))
    return nullptr;
  const Key key{type, resolved.string()};
  if (const auto found = assets_.find(key); found != assets_.end()) return found->second.asset;
  return StandIn(key, resolved.lexically_relative(folder()).generic_string(), make->second());
}

// The lower-detail copy of a late file the folder holds beside it, decoded
// and named as the file; null when there is none or it cannot be read (an
// empty asset stands in then).
std::shared_ptr<void> AssetStore::LowerCopy(const AssetPrefetch::Decoder& decoder,
                                            const std::string& relative) {
  std::filesystem::path copy(relative);
  copy.replace_extension(".first" + copy.extension().string());
  std::string error, bytes;
  const std::optional<ContentFile> file = files_.Resolve(copy.generic_string(), "asset", error);
  if (!file || !ReadFileBytes(file->path, bytes, error)) return nullptr;
  size_t took = 0;
  std::shared_ptr<void> decoded = decoder.decode(bytes, budget_left(), took, error);
  if (!decoded) {
    Log::Error("cannot load the lower-detail copy '" + copy.generic_string() + "': " + error);
    return nullptr;
  }
  // Moved into an object from makeEmpty, because ArriveLate will move the full asset into this
  // same object later.
  std::shared_ptr<void> named = decoder.makeEmpty(relative);
  decoder.moveInto(named.get(), std::move(decoded), relative);
  return named;
}

size_t AssetStore::lower_copies_waiting() const {
  size_t n = 0;
  // lowerCopies_ keeps its keys after the full file has come, so only those still in waitingLate_
  // are counted.
  for (const Key& key : waitingLate_) n += lowerCopies_.count(key);
  return n;
}

std::shared_ptr<void> AssetStore::StandIn(const Key& key, const std::string& relative,
                                          std::shared_ptr<void> asset) {
  if (!asset) return nullptr;
  // Charged 0 for now; ArriveLate sets the charge when the real asset comes.
  assets_.emplace(key, Entry{asset, relative, 0});
  paths_.emplace(asset.get(), relative);
  waitingLate_.push_back(key);
  return asset;
}

// What a type's maker made, rather than an empty asset to fill in place.
bool AssetStore::MadeByType(const Key& key, const std::string& relative) const {
  return !late_.count(relative) || !DecoderFor(key.first, relative);
}

// Takes the entry out of the store without ending the asset for those who hold it; the next Load
// of the key starts afresh. The name goes first, as it is found by the asset's address.
void AssetStore::LetGo(const Key& key) {
  const auto entry = assets_.find(key);
  if (entry == assets_.end()) return;
  paths_.erase(entry->second.asset.get());
  used_ -= entry->second.charged;
  assets_.erase(entry);
}

std::vector<std::string> AssetStore::waiting_late_paths() const {
  std::vector<std::string> paths;
  for (const Key& key : waitingLate_)
    if (const auto entry = assets_.find(key); entry != assets_.end())
      paths.push_back(entry->second.relative);
  return paths;
}

std::vector<std::string> AssetStore::ArriveLate() {
  bool through = false;
  // The limit is compared as a double and not turned into a clock duration, so infinity works and
  // the time check cannot end the pass.
  return ArriveLate(std::numeric_limits<double>::infinity(), through);
}

std::vector<std::string> AssetStore::ArriveLate(const double seconds, bool& through) {
  std::vector<std::string> errors;
  std::vector<Key> still;
  const auto start = std::chrono::steady_clock::now();
  bool decodedOne = false;
  through = true;
  for (const Key& key : waitingLate_) {
    const auto entry = assets_.find(key);
    if (entry == assets_.end()) continue;  // released before it came
    const std::string& relative = entry->second.relative;
    std::string error;
    const std::optional<ContentFile> file = files_.Resolve(relative, "asset", error);
    if (!file) {
      still.push_back(key);
      continue;
    }
    if (MadeByType(key, relative)) {
      LetGo(key);  // the next load reads the file
      continue;
    }
    // Not null here: MadeByType would have been true if no decoder fitted.
    const AssetPrefetch::Decoder* decoder = DecoderFor(key.first, relative);
    // A file that is there is decoded unless the stretch is over (the first
    // always is, so that every call moves on).
    if (decodedOne &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
            seconds) {
      still.push_back(key);
      through = false;
      continue;
    }
    decodedOne = true;
    const std::string what = "cannot load " + TypeName(key.first) + " '" + relative + "': ";
    std::string bytes;
    size_t took = 0;
    std::shared_ptr<void> decoded;
    if (ReadFileBytes(file->path, bytes, error))
      decoded = decoder->decode(bytes, budget_left(), took, error);
    if (decoded && !Charge(took, error)) decoded.reset();
    if (!decoded) {
      errors.push_back(what + error);
      continue;
    }
    // Set here because Charge files bytes under a load in progress, not under an entry. LetGo and
    // ReleaseUnused give back this amount.
    entry->second.charged = took;
    decoder->moveInto(entry->second.asset.get(), std::move(decoded), relative);
  }
  waitingLate_ = std::move(still);
  return errors;
}

void AssetStore::Prefetch(std::vector<std::string> files, const bool inSteps) {
  // The old prefetch goes first: its destructor joins the worker, so two never run side by side
  // and the old one's untaken assets are let go before the new one starts.
  prefetch_.reset();
  prefetch_ = std::make_unique<AssetPrefetch>(files_.root(), backgroundDecoders_, std::move(files),
                                              budget_left(), !inSteps && kHasThreads);
}

bool AssetStore::PrefetchStep(const double seconds) {
  return !prefetch_ || prefetch_->Step(seconds);
}

std::shared_ptr<void> AssetStore::TakePrefetched(std::type_index type, const ContentFile& file) {
  return prefetch_ ? prefetch_->Take(type, file.path.string()) : nullptr;
}

size_t AssetStore::WaitForPrefetch() {
  if (!prefetch_) return 0;
  prefetch_->Wait();
  return prefetch_->decoded();
}

bool AssetStore::Charge(size_t bytes, std::string& error) {
  if (bytes > budget_left()) {
    // What is needed is rounded up and what is left rounded down, so the two figures cannot come
    // out equal: 5242881 bytes with 5242880 left reads 6 MB against 5 MB. A refused charge changes
    // no total.
    error = "decoded it takes " + std::to_string((bytes + (1 << 20) - 1) >> 20) +
            " MB, more than the " + std::to_string(budget_left() >> 20) +
            " MB of memory left to content (of " + std::to_string(budget_ >> 20) + " MB in all)";
    return false;
  }
  used_ += bytes;
  // Outside a load there is no frame, and only used_ grows.
  if (!charges_.empty()) charges_.back() += bytes;
  return true;
}

std::string AssetStore::PathOf(const void* asset) const {
  auto it = paths_.find(asset);
  return it == paths_.end() ? std::string() : it->second;
}

size_t AssetStore::ReleaseUnused() {
  size_t released = 0;
  // Repeats until a pass frees nothing. If a texture sorts before the material that holds it, the
  // first pass sees its count at 2 and moves on, then frees the material; the second pass frees
  // the texture.
  for (bool again = true; again;) {
    again = false;
    for (auto it = assets_.begin(); it != assets_.end();) {
      if (it->second.asset.use_count() == 1) {
        paths_.erase(it->second.asset.get());
        used_ -= it->second.charged;
        it = assets_.erase(it);  // may let go of assets it held
        ++released;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return released;
}

}  // namespace suntan
