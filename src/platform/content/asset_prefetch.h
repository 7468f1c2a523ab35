#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

namespace suntan {

// Decodes, on one worker thread, the pictures, meshes and sounds that content
// files name, ahead of the loads that will ask for them: the window and the
// GL context open on the main thread meanwhile. It reads the files on its
// own and shares nothing with the loads but what it hands over, so a load
// gives the same asset and the same errors whether the worker got there
// first or not.
class AssetPrefetch {
 public:
  // A file's bytes into an asset of a type that takes `took` bytes, at most
  // `maxBytes`; nullptr with the reason when it cannot. Safe on any thread.
  using DecodeFn = std::function<std::shared_ptr<void>(std::string_view bytes, size_t maxBytes,
                                                       size_t& took, std::string& error)>;
  struct Decoder {
    std::string extension;  // ".png"
    std::type_index type;
    DecodeFn decode;
    // An empty asset of the type under a name, and the move of a decoded one
    // into it: how a file that arrives late fills in what stood in for it.
    std::function<std::shared_ptr<void>(const std::string& name)> makeEmpty;
    std::function<void(void* into, std::shared_ptr<void> decoded, const std::string& name)>
        moveInto;
  };

  // Starts at once on `files` (JSON files of the content folder `root`,
  // which must be canonical), following the JSON files they name, each
  // file in the order it names them. What it decodes takes `maxBytes` in all.
  AssetPrefetch(std::filesystem::path root, std::vector<Decoder> decoders,
                std::vector<std::string> files, size_t maxBytes);
  ~AssetPrefetch();
  AssetPrefetch(const AssetPrefetch&) = delete;
  AssetPrefetch& operator=(const AssetPrefetch&) = delete;

  // The asset the worker decoded from the file at the canonical `path` as a
  // `type`, waiting while it is at it. nullptr when it failed or has not come
  // to the file: the file is then the caller's, and the worker leaves it.
  std::shared_ptr<void> Take(std::type_index type, const std::string& path);

  // Blocks until the worker has gone through every file (tests, benchmarks).
  void Wait();
  size_t decoded() const;

 private:
  enum class State { Decoding, Done, Claimed };
  struct Entry {
    State state = State::Decoding;
    std::shared_ptr<void> asset;
  };
  using Key = std::pair<std::type_index, std::string>;

  void Run(const std::vector<std::string>& files);
  void Visit(const std::string& relative, int depth);
  void Decode(const Decoder& decoder, const std::filesystem::path& path);
  bool Claim(const Key& key);

  const std::filesystem::path root_;
  const std::vector<Decoder> decoders_;
  const size_t maxBytes_;
  size_t spent_ = 0;                    // the worker's own
  std::map<std::string, bool> walked_;  // JSON files seen, the worker's own
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Entry> entries_;
  size_t decoded_ = 0;
  bool finished_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace suntan
