#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace suntan {

// Named texts that outlive the page: the browser's local storage on the web,
// a map in tests.
class TextStorage {
 public:
  virtual ~TextStorage() = default;
  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  // False when the storage refuses the text (full, or switched off).
  virtual bool Set(std::string_view key, const std::string& text) = 0;
  virtual void Remove(std::string_view key) = 0;
  // Copies the text under `from` to `to` whole, as it is stored; false when
  // there is none or the storage refuses the copy.
  virtual bool Copy(std::string_view from, std::string_view to) {
    const std::optional<std::string> text = Get(from);
    return text && Set(to, *text);
  }
  // Whether a text is stored under `key`, without reading it.
  virtual bool Has(std::string_view key) const { return Get(key).has_value(); }
  // Names the storage, for log lines.
  virtual std::string Name() const = 0;
};

class MemoryTextStorage : public TextStorage {
 public:
  std::optional<std::string> Get(const std::string_view key) const override {
    const auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
  }
  bool Set(const std::string_view key, const std::string& text) override {
    if (refuseWrites_) return false;
    texts_.insert_or_assign(std::string(key), text);
    return true;
  }
  void Remove(const std::string_view key) override {
    if (const auto it = texts_.find(key); it != texts_.end()) texts_.erase(it);
  }
  std::string Name() const override { return "memory"; }

  // A full storage: every Set fails from now on.
  void RefuseWrites(const bool refuse) { refuseWrites_ = refuse; }
  const std::map<std::string, std::string, std::less<>>& Texts() const { return texts_; }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  bool refuseWrites_ = false;
};

}  // namespace suntan
