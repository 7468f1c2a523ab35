// prefs.json as a damaged save might hold it: read through the store, which
// keeps a bad file aside and starts empty.
#include <memory>

#include "fuzz_support.h"
#include "platform/services/preference_store.h"

namespace {

class FixedBackend final : public suntan::PreferenceBackend {
 public:
  explicit FixedBackend(std::string text) : text_(std::move(text)) {}
  suntan::PreferenceLoad Load() override { return {suntan::PreferenceLoad::Status::Loaded, text_}; }
  bool Save(const std::string& text) override {
    text_ = text;
    return true;
  }
  std::optional<std::string> KeepAside() override { return "aside"; }
  std::string Location() const override { return "fuzz"; }

 private:
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  suntan::fuzz::QuietLog();
  suntan::PreferenceStore store(
      std::make_unique<FixedBackend>(std::string(suntan::fuzz::Text(data, size))));
  // Whatever was read must save and read back the same.
  store.SetInt("fuzz", 1);
  const std::string saved = suntan::SerializePreferences(store.Values());
  if (!suntan::ParsePreferences(saved, nullptr)) __builtin_trap();
  return 0;
}
