#pragma once

#include <chrono>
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
// first or not. Where there are no threads (the page) it decodes in steps on
// the caller's thread instead (Step), a few files at a time, so that no
// stretch of the main thread runs long.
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
  // With `threaded` false nothing happens but in Step.
  AssetPrefetch(std::filesystem::path root, std::vector<Decoder> decoders,
                std::vector<std::string> files, size_t maxBytes, bool threaded = true);
  ~AssetPrefetch();
  AssetPrefetch(const AssetPrefetch&) = delete;
  AssetPrefetch& operator=(const AssetPrefetch&) = delete;

  // The asset the worker decoded from the file at the canonical `path` as a
  // `type`, waiting while it is at it. nullptr when it failed or has not come
  // to the file: the file is then the caller's, and the worker leaves it.
  std::shared_ptr<void> Take(std::type_index type, const std::string& path);

  // Without a worker: walks the JSON files, then decodes files, each step
  // until `seconds` have passed (at least a file's worth). True once every
  // file is done; always true with a worker.
  bool Step(double seconds);

  // Blocks until the worker has gone through every file (tests, benchmarks);
  // without one, takes every step that is left.
  void Wait();
  size_t decoded() const;

 private:
  enum class State { Decoding, Done, Claimed };
  struct Entry {
    State state = State::Decoding;
    std::shared_ptr<void> asset;
  };
  using Key = std::pair<std::type_index, std::string>;

  // A JSON file being walked: its document and the values left to look at.
  struct Walk;

  void Run(std::vector<std::string> files);
  void Found(const Decoder& decoder, const std::filesystem::path& path);
  // Reads and parses the JSON file, to be walked next.
  void Open(const std::string& relative, int depth);
  // Walks files_, each file in the order it names files and the files it
  // names where it names them, until `end`; true once all are walked.
  bool WalkUntil(std::chrono::steady_clock::time_point end);
  void Decode(const Decoder& decoder, const std::filesystem::path& path);
  bool Claim(const Key& key);

  const std::filesystem::path root_;
  const std::vector<Decoder> decoders_;
  const size_t maxBytes_;
  size_t spent_ = 0;                  // the worker's own
  std::map<std::string, bool> seen_;  // JSON files seen, the worker's own
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Entry> entries_;
  size_t decoded_ = 0;
  bool finished_ = false;
  bool stop_ = false;
  const bool threaded_;
  std::vector<std::string> files_;  // to walk, until walked
  size_t nextFile_ = 0;
  std::vector<std::unique_ptr<Walk>> walks_;  // the file walked last on top
  bool walked_ = false;
  std::vector<std::pair<const Decoder*, std::filesystem::path>> pending_;
  size_t next_ = 0;
  std::thread worker_;
};

}  // namespace suntan
