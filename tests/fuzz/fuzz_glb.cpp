// A binary glTF mesh file's bytes, packed by the mesh codecs or plain.
#include <string>

#include "fuzz_support.h"
#include "platform/content/gltf_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto mesh = suntan::DecodeGlbMesh(suntan::fuzz::Text(data, size), error);
  if (mesh && mesh->indices.empty()) __builtin_trap();
  if (!mesh && error.empty()) __builtin_trap();
  return 0;
}
