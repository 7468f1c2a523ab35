// A texture file's bytes.
#include <string>

#include "fuzz_support.h"
#include "platform/content/asset_loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto texture = suntan::DecodeTexture(suntan::fuzz::Text(data, size), error);
  // A decoded texture must be at least one pixel each way; a zero or negative size traps as a
  // crash.
  if (texture && (texture->width() <= 0 || texture->height() <= 0)) __builtin_trap();
  return 0;
}
