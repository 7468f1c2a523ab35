// A binary mesh file (.glb) as the mesh loader reads it.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "platform/content/asset_store.h"
#include "platform/content/gltf_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto mesh =
      suntan::DecodeGlbMesh(suntan::fuzz::Text(data, size), error, suntan::kDefaultContentBudget);
  if (!mesh) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const size_t vertices = mesh->positions.size();
  if (mesh->normals.size() != vertices || mesh->indices.empty() || mesh->indices.size() % 3 != 0)
    __builtin_trap();
  for (const uint32_t index : mesh->indices)
    if (index >= vertices) __builtin_trap();
  for (const auto& p : mesh->positions)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
  for (const auto& shape : mesh->blendShapes)
    if (shape.deltaPositions.size() != vertices) __builtin_trap();
  return 0;
}
