// content/game.json.
#include "fuzz_support.h"
#include "platform/content/content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  suntan::fuzz::QuietLog();
  const auto& folder = suntan::fuzz::ScratchContent();
  suntan::fuzz::WriteFile(folder / "game.json", suntan::fuzz::Text(data, size));
  // Building Content is the whole check: nothing it finds is read, so only a crash counts as
  // failure.
  const suntan::Content content(folder);
  return 0;
}
