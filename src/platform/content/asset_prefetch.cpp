/*
 * Walks a set of JSON files depth first, picks out the strings that name decodable files, and
 * keeps each decoded asset until a load takes it. WalkUntil serves both modes: on the worker,
 * Found decodes at once; without one it queues into pending_, which Step drains after the walk.
 * entries_, under mutex_, settles who owns a file: Claim and Take both try to insert its key, and
 * whoever comes first decodes it. The walk's state and spent_ belong to one thread and need no
 * lock.
 */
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

// Held by unique_ptr, so that walks_ may grow while `open` keeps pointers into `document`: the
// Walk itself stays where it is.
struct AssetPrefetch::Walk {
  nlohmann::json document;
  // Depth first in the order written, without recursion: the file is not
  // ours to trust yet.
  std::vector<std::pair<const nlohmann::json*, int>> open;
  int depth = 0;
};

AssetPrefetch::AssetPrefetch(fs::path root, std::vector<Decoder> decoders,
                             std::vector<std::string> files, const size_t maxBytes,
                             const bool threaded)
    : root_(std::move(root)),
      decoders_(std::move(decoders)),
      maxBytes_(maxBytes),
      threaded_(threaded) {
  if (threaded_)
    worker_ = std::thread([this, files = std::move(files)]() mutable { Run(std::move(files)); });
  else
    files_ = std::move(files);
}

// Waits for a decode under way but starts no new one, as Open and Claim turn away once stop_ is
// set. The lock is let go before the join because the worker needs it to finish.
AssetPrefetch::~AssetPrefetch() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (worker_.joinable()) worker_.join();
}

bool AssetPrefetch::Step(const double seconds) {
  // threaded_ comes first, so finished_ is not read without the lock while a worker may write it.
  if (threaded_ || finished_) return true;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
  if (!walked_) {
    walked_ = WalkUntil(end);
    if (!walked_) return false;
    files_.clear();
    if (pending_.empty()) return finished_ = true;
    if (std::chrono::steady_clock::now() >= end) return false;
  }
  do {
    const auto& [decoder, path] = pending_[next_++];
    Decode(*decoder, path);
  } while (next_ < pending_.size() && std::chrono::steady_clock::now() < end);
  if (next_ < pending_.size()) return false;
  pending_.clear();
  finished_ = true;
  return true;
}

void AssetPrefetch::Run(std::vector<std::string> files) {
  files_ = std::move(files);
  WalkUntil(std::chrono::steady_clock::time_point::max());
  // Set under the lock, so that Wait cannot test finished_ just before the change and then miss
  // the notification.
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void AssetPrefetch::Open(const std::string& relative, const int depth) {
  {
    const std::lock_guard lock(mutex_);
    if (stop_) return;
  }
  // Marked as seen before the read, so files that name each other end here. The key is the name as
  // written: another spelling is walked again, and Claim drops the repeated decodes.
  if (depth > kMaxDepth || !seen_.emplace(relative, true).second) return;
  std::string error;
  const std::optional<ContentFile> file = ResolveContentPath(root_, relative, "file", error);
  std::string bytes;
  if (!file || !ReadFileBytes(file->path, bytes, error, kMaxJsonFileBytes)) return;
  // What the loader will refuse is not worth a tree here.
  if (JsonTooDeepAt(bytes)) return;
  auto walk = std::make_unique<Walk>();
  walk->document = nlohmann::json::parse(std::string_view(bytes), nullptr, false);
  if (walk->document.is_discarded()) return;
  walk->depth = depth;
  walk->open.emplace_back(&walk->document, 0);
  walks_.push_back(std::move(walk));
}

bool AssetPrefetch::WalkUntil(const std::chrono::steady_clock::time_point end) {
  for (;;) {
    if (walks_.empty()) {
      if (nextFile_ >= files_.size()) return true;
      Open(files_[nextFile_++], 0);
    } else if (walks_.back()->open.empty()) {
      walks_.pop_back();
      continue;
    } else {
      Walk& walk = *walks_.back();
      const auto [value, level] = walk.open.back();
      walk.open.pop_back();
      if (value->is_structured() && level < kMaxDepth) {
        std::vector<const nlohmann::json*> members;
        for (const nlohmann::json& member : *value) members.push_back(&member);
        // Pushed in reverse, as the last one in is the first out: for ["a.png", "b.png"], b goes
        // in first and a is looked at first.
        for (auto it = members.rbegin(); it != members.rend(); ++it)
          walk.open.emplace_back(*it, level + 1);
        continue;
      }
      if (!value->is_string()) continue;
      std::string named = value->get<std::string>();
      // Cuts off a part after '#': "ui.png#icon" looks up ui.png. Without a '#', find gives npos
      // and the whole string stays.
      named = named.substr(0, named.find('#'));
      if (EndsWith(named, ".json")) {
        Open(named, walk.depth + 1);  // walked before the rest of this one
      } else {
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
    // Only a file opened or a name looked up gets here: the walk's costly
    // part. A walk that has just come to its end says so now, not a step later.
    while (!walks_.empty() && walks_.back()->open.empty()) walks_.pop_back();
    if (walks_.empty() && nextFile_ >= files_.size()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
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
  // The min keeps the subtraction from wrapping: with 300 spent of 256 the decoder is offered 0,
  // not a huge number. A failure leaves a null asset that is still marked Done below, or Take
  // would wait for ever.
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
  // A reference into a std::map stays good while the worker inserts other keys during the wait
  // below.
  Entry& entry = it->second;
  if (added) {
    entry.state = State::Claimed;
    return nullptr;
  }
  changed_.wait(lock, [&] { return entry.state != State::Decoding; });
  // The asset is handed over once: a second Take finds Claimed with a null asset, and gives
  // nullptr.
  entry.state = State::Claimed;
  return std::move(entry.asset);
}

void AssetPrefetch::Wait() {
  if (!threaded_) {
    // 1e9 seconds is 1e18 nanoseconds, still under the 9.2e18 that a signed 64-bit count holds.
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
