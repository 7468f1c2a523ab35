// A mesh file.
#include <string>

#include "fuzz_support.h"
#include "platform/content/asset_loaders.h"
#include "platform/content/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  suntan::LoadError problem;
  const auto json = suntan::ParseJsonText(suntan::fuzz::Text(data, size), "mesh.json", problem);
  // Text that is not JSON ends here, so ParseMesh is only handed a parsed document; its error text
  // is not checked.
  if (!json) return 0;
  std::string error;
  suntan::ParseMesh(*json, error);
  return 0;
}
