#include "platform/content/asset_prefetch.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/content/content_path.h"
#include "platform/content/json_file.h"

namespace suntan {

namespace fs = std::filesystem;

namespace {

// Names stand where fields do, far above this; deeper JSON is not walked.
constexpr int kMaxDepth = 32;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

AssetPrefetch::AssetPrefetch(fs::path root, std::vector<Decoder> decoders,
                             std::vector<std::string> files, const size_t maxBytes,
                             const bool threaded)
    : root_(std::move(root)),
      decoders_(std::move(decoders)),
      maxBytes_(maxBytes),
      threaded_(threaded) {
  if (threaded_)
    worker_ = std::thread([this, files = std::move(files)] { Run(files); });
  else
    files_ = std::move(files);
}

AssetPrefetch::~AssetPrefetch() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (worker_.joinable()) worker_.join();
}

bool AssetPrefetch::Step(const double seconds) {
  if (threaded_ || finished_) return true;
  if (!walked_) {
    walked_ = true;
    for (const std::string& file : files_) Visit(file, 0);
    files_.clear();
    return pending_.empty() ? (finished_ = true) : false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    const auto& [decoder, path] = pending_[next_++];
    Decode(*decoder, path);
  } while (next_ < pending_.size() && std::chrono::steady_clock::now() < end);
  if (next_ < pending_.size()) return false;
  pending_.clear();
  finished_ = true;
  return true;
}

void AssetPrefetch::Run(const std::vector<std::string>& files) {
  for (const std::string& file : files) Visit(file, 0);
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void AssetPrefetch::Visit(const std::string& relative, const int depth) {
  {
    const std::lock_guard lock(mutex_);
    if (stop_) return;
  }
  if (depth > kMaxDepth || !seen_.emplace(relative, true).second) return;
  std::string error;
  const std::optional<ContentFile> file = ResolveContentPath(root_, relative, "file", error);
  std::string bytes;
  if (!file || !ReadFileBytes(file->path, bytes, error, kMaxJsonFileBytes)) return;
  // What the loader will refuse is not worth a tree here.
  if (JsonTooDeepAt(bytes)) return;
  const nlohmann::json document = nlohmann::json::parse(std::string_view(bytes), nullptr, false);
  if (document.is_discarded()) return;
  // Depth first in the order written, without recursion: the file is not
  // ours to trust yet.
  std::vector<std::pair<const nlohmann::json*, int>> open{{&document, 0}};
  while (!open.empty()) {
    const auto [value, level] = open.back();
    open.pop_back();
    if (value->is_structured() && level < kMaxDepth) {
      std::vector<const nlohmann::json*> members;
      for (const nlohmann::json& member : *value) members.push_back(&member);
      for (auto it = members.rbegin(); it != members.rend(); ++it)
        open.emplace_back(*it, level + 1);
      continue;
    }
    if (!value->is_string()) continue;
    std::string named = value->get<std::string>();
    named = named.substr(0, named.find('#'));
    if (EndsWith(named, ".json")) {
      Visit(named, depth + 1);
      continue;
    }
    for (const Decoder& decoder : decoders_) {
      if (!EndsWith(named, decoder.extension)) continue;
      std::string problem;
      if (const std::optional<ContentFile> asset =
              ResolveContentPath(root_, named, "asset", problem))
        Found(decoder, asset->path);
      break;
    }
  }
}

void AssetPrefetch::Found(const Decoder& decoder, const fs::path& path) {
  if (threaded_)
    Decode(decoder, path);
  else
    pending_.emplace_back(&decoder, path);
}

bool AssetPrefetch::Claim(const Key& key) {
  const std::lock_guard lock(mutex_);
  if (stop_) return false;
  return entries_.try_emplace(key).second;
}

void AssetPrefetch::Decode(const Decoder& decoder, const fs::path& path) {
  const Key key{decoder.type, path.string()};
  if (!Claim(key)) return;
  std::string bytes, error;
  size_t took = 0;
  std::shared_ptr<void> asset;
  if (ReadFileBytes(path, bytes, error))
    asset = decoder.decode(bytes, maxBytes_ - std::min(spent_, maxBytes_), took, error);
  if (asset) spent_ += took;
  const std::lock_guard lock(mutex_);
  Entry& entry = entries_[key];
  entry.state = State::Done;
  entry.asset = std::move(asset);
  ++decoded_;
  changed_.notify_all();
}

std::shared_ptr<void> AssetPrefetch::Take(const std::type_index type, const std::string& path) {
  std::unique_lock lock(mutex_);
  const auto [it, added] = entries_.try_emplace(Key{type, path});
  Entry& entry = it->second;
  if (added) {
    entry.state = State::Claimed;
    return nullptr;
  }
  changed_.wait(lock, [&] { return entry.state != State::Decoding; });
  entry.state = State::Claimed;
  return std::move(entry.asset);
}

void AssetPrefetch::Wait() {
  if (!threaded_) {
    while (!Step(1e9)) {
    }
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_; });
}

size_t AssetPrefetch::decoded() const {
  const std::lock_guard lock(mutex_);
  return decoded_;
}

}  // namespace suntan
