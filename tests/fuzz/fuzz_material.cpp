// A material file, naming the shipped textures (or not).
#include <string>

#include "fuzz_support.h"
#include "platform/content/asset_loaders.h"
#include "platform/content/asset_store.h"
#include "platform/content/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the store is built once and shared by all inputs of the process.
  static suntan::AssetStore store(suntan::fuzz::ScratchContent());
  suntan::LoadError problem;
  const auto json = suntan::ParseJsonText(suntan::fuzz::Text(data, size), "material.json", problem);
  if (!json) return 0;
  std::string error;
  suntan::ParseMaterial(*json, store, error);
  suntan::ParseSprite(*json, store, error);
  // The store outlives this input, so what the input loaded is let go before the next one.
  store.ReleaseUnused();
  return 0;
}
