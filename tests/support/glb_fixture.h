#pragma once

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suntan::testing_support {

inline void PutLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A binary glTF file of the JSON and binary chunks given, padded as the
// format wants; the JSON is dumped as it stands, however wrong.
inline std::string Glb(const std::string& json, std::string bin) {
  std::string text = json;
  while (text.size() % 4) text.push_back(' ');
  while (bin.size() % 4) bin.push_back('\0');
  std::string out = "glTF";
  PutLe32(out, 2);
  PutLe32(out, uint32_t(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
  PutLe32(out, uint32_t(text.size()));
  PutLe32(out, 0x4E4F534Au);
  out += text;
  if (!bin.empty()) {
    PutLe32(out, uint32_t(bin.size()));
    PutLe32(out, 0x004E4942u);
    out += bin;
  }
  return out;
}

// A unit quad in the XY plane: four float positions (view 0, accessor 0) and
// six 16-bit indices (view 1, accessor 1), one node showing it.
struct QuadGlb {
  nlohmann::json gltf;
  std::string bin;

  QuadGlb() {
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    bin.assign(reinterpret_cast<const char*>(positions), sizeof(positions));
    bin.append(reinterpret_cast<const char*>(indices), sizeof(indices));
    gltf = {
        {"asset", {{"version", "2.0"}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}},
          {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 12}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}}}},
        {"meshes",
         {{{"name", "Quad"},
           {"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"scenes", {{{"nodes", {0}}}}},
    };
  }

  std::string bytes() const { return Glb(gltf.dump(), bin); }

  // Floats of `type` ("VEC2", "VEC3") in a view and accessor of their own:
  // the accessor's index.
  int AddFloats(const std::vector<float>& values, const char* type) {
    while (bin.size() % 4) bin.push_back('\0');
    const size_t offset = bin.size();
    bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
    gltf["buffers"][0]["byteLength"] = bin.size();
    gltf["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(float)}});
    const size_t width = std::string(type) == "VEC2" ? 2 : 3;
    gltf["accessors"].push_back({{"bufferView", gltf["bufferViews"].size() - 1},
                                 {"componentType", 5126},
                                 {"count", values.size() / width},
                                 {"type", type}});
    return static_cast<int>(gltf["accessors"].size() - 1);
  }
  nlohmann::json& attributes() { return gltf["meshes"][0]["primitives"][0]["attributes"]; }
};

}  // namespace suntan::testing_support
