// A binary mesh file (.glb) as the mesh loader reads it.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "platform/content/asset_store.h"
#include "platform/content/gltf_mesh.h"

// Accepts two outcomes, a refusal with a reason or a mesh whose parts agree with each other;
// anything else traps, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto mesh =
      suntan::DecodeGlbMesh(suntan::fuzz::Text(data, size), error, suntan::kDefaultContentBudget);
  if (!mesh) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  // The positions set the count that the normals, the texture coordinates and the blend shapes are
  // measured against.
  const size_t vertices = mesh->positions.size();
  if (mesh->normals.size() != vertices || mesh->indices.empty() || mesh->indices.size() % 3 != 0)
    __builtin_trap();
  // With three vertices the highest index is 2; an index of 3 would already read past the end.
  for (const uint32_t index : mesh->indices)
    if (index >= vertices) __builtin_trap();
  // Texture coordinates may be missing altogether, but not for some of the vertices.
  if (!mesh->uvs.empty() && mesh->uvs.size() != vertices) __builtin_trap();
  for (const auto& shape : mesh->blendShapes) {
    if (shape.deltaPositions.size() != vertices) __builtin_trap();
    if (!shape.deltaNormals.empty() && shape.deltaNormals.size() != vertices) __builtin_trap();
  }
  // Every attribute the game reads, each number on its own: finite and in range.
  const auto bad = [](const float v, const float limit) {
    return !std::isfinite(v) || std::fabs(v) > limit;
  };
  const auto badVec3 = [&](const suntan::Vec3& v) {
    return bad(v.x, suntan::kMaxMeshCoordinate) || bad(v.y, suntan::kMaxMeshCoordinate) ||
           bad(v.z, suntan::kMaxMeshCoordinate);
  };
  for (const auto& p : mesh->positions)
    if (badVec3(p)) __builtin_trap();
  for (const auto& n : mesh->normals)
    if (badVec3(n)) __builtin_trap();
  for (const auto& uv : mesh->uvs)
    if (bad(uv.x, suntan::kMaxTextureCoordinate) || bad(uv.y, suntan::kMaxTextureCoordinate))
      __builtin_trap();
  for (const auto& shape : mesh->blendShapes) {
    for (const auto& d : shape.deltaPositions)
      if (badVec3(d)) __builtin_trap();
    for (const auto& d : shape.deltaNormals)
      if (badVec3(d)) __builtin_trap();
  }
  return 0;
}
