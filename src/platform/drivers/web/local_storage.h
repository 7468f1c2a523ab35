#pragma once

#include "platform/services/text_storage.h"

namespace suntan {

// The page's window.localStorage. A browser that keeps no storage for the
// page (private windows, storage switched off) reads as empty and refuses
// every write, which the callers log.
class LocalStorage : public TextStorage {
 public:
  std::optional<std::string> Get(std::string_view key) const override;
  bool Set(std::string_view key, const std::string& text) override;
  void Remove(std::string_view key) override;
  bool Copy(std::string_view from, std::string_view to) override;
  bool Has(std::string_view key) const override;
  std::string Name() const override { return "local storage"; }
};

}  // namespace suntan
