// Packs a .glb written by tools/glb.py with EXT_meshopt_compression: every
// vertex view through the vertex codec, every triangle list through the
// triangle codec and any other index view through the index sequence codec,
// the compressed streams in the binary chunk and the views pointing into an
// empty fallback buffer. Views that the codecs cannot take (a stride not a
// multiple of 4) stay as they are. A file packed already is unpacked first,
// so that an older file can be packed again the current way.
//
// Before that, each primitive's triangles become one list in the order a
// vertex cache reuses best, and its vertices are numbered in the order that
// list first names them (unless blend shapes name them by number): both
// codecs then see small steps, and the triangle codec finds most corners in
// its short memory of recent edges. The shape drawn stays the same.
// Texture coordinates that a plane projects from the positions are kept as
// what is left over after it (UvsAsRemainders). Each file is packed every
// one of these ways and the smallest is written.
//
// Reads the file on standard input, writes the packed one to standard
// output; the same input always gives the same bytes. A packed file is
// packed again as it is laid out; with --lay-out-again every way is tried
// once more (the committed meshes of an older packer were packed so).
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

uint32_t ReadU32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

void AppendU32(std::string& out, uint32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

void Pad(std::string& s, char with) {
  s.append(-s.size() % 4, with);
}

size_t ComponentSize(int type) {
  switch (type) {
    case 5120:
    case 5121:
      return 1;
    case 5122:
    case 5123:
      return 2;
    default:
      return 4;
  }
}

size_t Components(const std::string& type) {
  static const std::map<std::string, size_t> widths = {
      {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT4", 16}};
  return widths.at(type);
}

// Floats that are all whole multiples of one power of two, 2^e, with
// multipliers under 2^23, are stored for the exponential filter as the
// multiplier in the low 24 bits and e in the top 8; the same e throughout
// leaves the codec small steps to pack. Gives false for any other floats.
bool ExponentialForm(const unsigned char* data, size_t count, std::vector<unsigned char>& out) {
  std::vector<float> values(count);
  std::memcpy(values.data(), data, count * 4);
  for (int e = 0; e >= -40; --e) {
    bool whole = true;
    for (const float v : values) {
      const double m = std::ldexp(static_cast<double>(v), -e);
      if (!std::isfinite(m) || m != std::round(m) || std::fabs(m) >= (1 << 23)) {
        whole = false;
        break;
      }
    }
    if (!whole) continue;
    out.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      const auto m = static_cast<int32_t>(std::ldexp(static_cast<double>(values[i]), -e));
      const uint32_t packed =
          (static_cast<uint32_t>(e) << 24) | (static_cast<uint32_t>(m) & 0xFFFFFF);
      std::memcpy(&out[i * 4], &packed, 4);
    }
    return true;
  }
  return false;
}

// The bodies carry about one triangle per covered pixel at the game's camera,
// and a software rasteriser shades at least a block of pixels per triangle.
// Such primitives get a coarser triangle list over the same vertices, named in
// the primitive's extras as "drawIndices", for drawing alone: every other user
// of the mesh keeps the full list. The border is locked so that seams and
// open edges stay where they are. The list is in the primitive's own mode.
constexpr size_t kDrawListFromTriangles = 8000;
constexpr float kDrawListShare = 0.2f;
constexpr float kDrawListError = 0.01f;

std::vector<unsigned int> ReadIndices(const Json& doc, const std::string& source, size_t accessor) {
  const Json& a = doc["accessors"][accessor];
  const Json& view = doc["bufferViews"][a["bufferView"].get<size_t>()];
  const size_t size = ComponentSize(a["componentType"]);
  const size_t at = view.value("byteOffset", size_t{0}) + a.value("byteOffset", size_t{0});
  std::vector<unsigned int> out(a["count"].get<size_t>());
  for (size_t i = 0; i < out.size(); ++i) {
    if (size == 2) {
      uint16_t v;
      std::memcpy(&v, source.data() + at + i * 2, 2);
      out[i] = v;
    } else if (size == 1) {
      out[i] = static_cast<unsigned char>(source[at + i]);
    } else {
      std::memcpy(&out[i], source.data() + at + i * 4, 4);
    }
  }
  return out;
}

// Any component type, normalised or not: the simplifier measures its error
// against the mesh's own extent, so the scale does not matter.
std::vector<float> ReadPositions(const Json& doc, const std::string& source, size_t accessor) {
  const Json& a = doc["accessors"][accessor];
  const Json& view = doc["bufferViews"][a["bufferView"].get<size_t>()];
  const int type = a["componentType"];
  const size_t size = ComponentSize(type);
  const size_t stride = view.value("byteStride", size * 3);
  const size_t at = view.value("byteOffset", size_t{0}) + a.value("byteOffset", size_t{0});
  const size_t count = a["count"];
  std::vector<float> out(count * 3);
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < 3; ++c) {
      const char* p = source.data() + at + i * stride + c * size;
      if (type == 5126) {
        std::memcpy(&out[i * 3 + c], p, 4);
      } else if (type == 5122) {
        int16_t v;
        std::memcpy(&v, p, 2);
        out[i * 3 + c] = v;
      } else if (type == 5123) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        out[i * 3 + c] = v;
      } else if (type == 5120) {
        out[i * 3 + c] = static_cast<signed char>(*p);
      } else {
        out[i * 3 + c] = static_cast<unsigned char>(*p);
      }
    }
  return out;
}

std::vector<unsigned int> TriangleList(const std::vector<unsigned int>& in, int mode) {
  if (mode == 4) return in;
  std::vector<unsigned int> out;
  for (size_t i = 2; i < in.size(); ++i) {
    unsigned int a = mode == 6 ? in[0] : in[i - 2], b = in[i - 1], c = in[i];
    if (mode == 5 && i % 2 == 1) std::swap(a, b);
    if (a == b || b == c || a == c) continue;
    out.insert(out.end(), {a, b, c});
  }
  return out;
}

void WriteIndices(Json& doc, std::string& source, size_t accessor,
                  const std::vector<unsigned int>& list, size_t vertices);

void AddDrawLists(Json& doc, std::string& source) {
  if (!doc.contains("meshes")) return;
  for (Json& mesh : doc["meshes"])
    for (Json& primitive : mesh["primitives"]) {
      const int mode = primitive.value("mode", 4);
      if (!primitive.contains("indices") || !primitive["attributes"].contains("POSITION") ||
          (mode != 4 && mode != 5) ||
          (primitive.contains("extras") && primitive["extras"].contains("drawIndices")))
        continue;
      const std::vector<unsigned int> list =
          TriangleList(ReadIndices(doc, source, primitive["indices"]), mode);
      if (list.size() / 3 < kDrawListFromTriangles) continue;
      const std::vector<float> positions =
          ReadPositions(doc, source, primitive["attributes"]["POSITION"]);
      const size_t target = static_cast<size_t>(list.size() / 3 * kDrawListShare) * 3;
      std::vector<unsigned int> coarse(list.size());
      coarse.resize(meshopt_simplify(coarse.data(), list.data(), list.size(), positions.data(),
                                     positions.size() / 3, 3 * sizeof(float), target,
                                     kDrawListError, meshopt_SimplifyLockBorder, nullptr));
      if (coarse.empty() || coarse.size() >= list.size()) continue;
      if (mode == 5)
        meshopt_optimizeVertexCacheStrip(coarse.data(), coarse.data(), coarse.size(),
                                         positions.size() / 3);
      else
        meshopt_optimizeVertexCache(coarse.data(), coarse.data(), coarse.size(),
                                    positions.size() / 3);
      // Kept in the primitive's own mode: a strip packs to a third of a list.
      if (mode == 5) {
        std::vector<unsigned int> strip(meshopt_stripifyBound(coarse.size()));
        strip.resize(
            meshopt_stripify(strip.data(), coarse.data(), coarse.size(), positions.size() / 3, 0));
        coarse = std::move(strip);
      }
      doc["accessors"].push_back({{"type", "SCALAR"}});
      WriteIndices(doc, source, doc["accessors"].size() - 1, coarse, positions.size() / 3);
      primitive["extras"]["drawIndices"] = doc["accessors"].size() - 1;
    }
}

// Whether the primitive names vertices by number anywhere but its indices.
bool NumbersVertices(const Json& doc, const Json& primitive) {
  if (primitive.contains("targets")) return true;
  for (const auto& [name, accessor] : primitive["attributes"].items()) {
    const Json& a = doc["accessors"][accessor.get<size_t>()];
    if (a.contains("sparse") || !a.contains("bufferView") || a.value("byteOffset", 0) != 0)
      return true;
  }
  return false;
}

// How many accessors read each view: a view read twice cannot be reordered
// for one of them.
std::map<size_t, size_t> ViewReaders(const Json& doc) {
  std::map<size_t, size_t> readers;
  for (const Json& a : doc.value("accessors", Json::array()))
    if (a.contains("bufferView")) ++readers[a["bufferView"].get<size_t>()];
  return readers;
}

// Writes `list` as the accessor's indices, in a view of its own at the end
// of `source`.
void WriteIndices(Json& doc, std::string& source, size_t accessor,
                  const std::vector<unsigned int>& list, size_t vertices) {
  const bool small = vertices <= 65536;
  Pad(source, '\0');
  const size_t offset = source.size();
  for (const unsigned int index : list) {
    if (small) {
      const auto v = static_cast<uint16_t>(index);
      source.append(reinterpret_cast<const char*>(&v), 2);
    } else {
      source.append(reinterpret_cast<const char*>(&index), 4);
    }
  }
  doc["bufferViews"].push_back({{"buffer", 0},
                                {"byteOffset", offset},
                                {"byteLength", source.size() - offset},
                                {"target", 34963}});
  Json& a = doc["accessors"][accessor];
  a["bufferView"] = doc["bufferViews"].size() - 1;
  a["componentType"] = small ? 5123 : 5125;
  a["count"] = list.size();
  a.erase("byteOffset");
}

void ToCachedLists(Json& doc, std::string& source) {
  if (!doc.contains("meshes")) return;
  const std::map<size_t, size_t> readers = ViewReaders(doc);
  for (Json& mesh : doc["meshes"])
    for (Json& primitive : mesh["primitives"]) {
      const int mode = primitive.value("mode", 4);
      if (!primitive.contains("indices") || !primitive["attributes"].contains("POSITION") ||
          (mode != 4 && mode != 5))
        continue;
      const size_t vertices =
          doc["accessors"][primitive["attributes"]["POSITION"].get<size_t>()]["count"]
              .get<size_t>();
      std::vector<size_t> lists = {primitive["indices"]};
      if (primitive.contains("extras") && primitive["extras"].contains("drawIndices"))
        lists.push_back(primitive["extras"]["drawIndices"]);
      std::vector<std::vector<unsigned int>> triangles;
      for (const size_t list : lists) {
        std::vector<unsigned int> t = TriangleList(ReadIndices(doc, source, list), mode);
        meshopt_optimizeVertexCacheStrip(t.data(), t.data(), t.size(), vertices);
        triangles.push_back(std::move(t));
      }
      // Vertices in the order the full list first names them; any it never
      // names keep their order after those.
      bool renumber = !NumbersVertices(doc, primitive);
      for (const auto& [name, accessor] : primitive["attributes"].items()) {
        const Json& a = doc["accessors"][accessor.get<size_t>()];
        renumber = renumber && a["count"] == vertices && readers.at(a["bufferView"]) == 1;
      }
      if (renumber) {
        std::vector<unsigned int> order(vertices, ~0u);
        unsigned int next = 0;
        for (const unsigned int v : triangles[0])
          if (order[v] == ~0u) order[v] = next++;
        for (unsigned int& o : order)
          if (o == ~0u) o = next++;
        for (auto& list : triangles)
          for (unsigned int& v : list) v = order[v];
        for (const auto& [name, accessor] : primitive["attributes"].items()) {
          const Json& a = doc["accessors"][accessor.get<size_t>()];
          Json& view = doc["bufferViews"][a["bufferView"].get<size_t>()];
          const size_t size = ComponentSize(a["componentType"]) * Components(a["type"]);
          const size_t stride = view.value("byteStride", size);
          const size_t at = view.value("byteOffset", size_t{0});
          const std::string old = source.substr(at, stride * vertices);
          for (size_t v = 0; v < vertices; ++v)
            source.replace(at + order[v] * stride, stride, old, v * stride, stride);
        }
      }
      for (size_t i = 0; i < lists.size(); ++i)
        WriteIndices(doc, source, lists[i], triangles[i], vertices);
      primitive["mode"] = 4;
    }
}

// The best plane through `rows` of four numbers (x, y, z, 1) for `values`,
// by least squares; false when the numbers span no volume.
bool FitPlane(const std::vector<std::array<double, 4>>& rows, const std::vector<double>& values,
              std::array<double, 4>& plane) {
  double m[4][5] = {};
  for (size_t i = 0; i < rows.size(); ++i)
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) m[r][c] += rows[i][r] * rows[i][c];
      m[r][4] += rows[i][r] * values[i];
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    if (std::fabs(m[pivot][c]) < 1e-9) {
      // A coordinate that never changes (a flat mesh): no part in the plane.
      for (int r = 0; r < 4; ++r) m[r][c] = r == c ? 1 : 0;
      m[c][4] = 0;
      continue;
    }
    std::swap(m[c], m[pivot]);
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < 5; ++k) m[r][k] -= f * m[c][k];
    }
  }
  for (int c = 0; c < 4; ++c) plane[c] = m[c][4] / m[c][c];
  return std::all_of(plane.begin(), plane.end(), [](double v) { return std::isfinite(v); });
}

// Texture coordinates that a plane projects from the positions (the bodies
// are painted from above) cost the vertex codec as much as the positions
// do. Where every coordinate lies within a few grid steps of such a plane,
// the view keeps only what is left over after it, nearly all zeros, and the
// primitive's extras name the plane ("uvFromPosition"), which the game's
// reader adds back exactly. The plane works on the accessor's own position
// numbers, as the reader has them, in the same arithmetic.
void UvsAsRemainders(Json& doc, std::string& source) {
  if (!doc.contains("meshes")) return;
  const std::map<size_t, size_t> readers = ViewReaders(doc);
  for (Json& mesh : doc["meshes"])
    for (Json& primitive : mesh["primitives"]) {
      const Json& attributes = primitive["attributes"];
      if (!attributes.contains("POSITION") || !attributes.contains("TEXCOORD_0") ||
          (primitive.contains("extras") && primitive["extras"].contains("uvFromPosition")))
        continue;
      const Json& p = doc["accessors"][attributes["POSITION"].get<size_t>()];
      const Json& t = doc["accessors"][attributes["TEXCOORD_0"].get<size_t>()];
      if (p.value("normalized", false) || p.contains("sparse") || !t.contains("bufferView") ||
          t.contains("sparse") || t["componentType"] != 5126 || t.value("byteOffset", 0) != 0 ||
          t["count"] != p["count"] || readers.at(t["bufferView"]) != 1)
        continue;
      const std::vector<float> positions = ReadPositions(doc, source, attributes["POSITION"]);
      const size_t count = t["count"];
      Json& view = doc["bufferViews"][t["bufferView"].get<size_t>()];
      const size_t stride = view.value("byteStride", size_t{8});
      const size_t at = view.value("byteOffset", size_t{0});
      std::vector<double> uv[2];
      for (size_t i = 0; i < count; ++i)
        for (int r = 0; r < 2; ++r) {
          float v;
          std::memcpy(&v, source.data() + at + i * stride + r * 4, 4);
          uv[r].push_back(v);
        }
      // The coarsest power-of-two grid every coordinate lies on.
      double step = 0;
      for (int e = 0; e <= 24 && step == 0; ++e) {
        const double scale = std::ldexp(1.0, e);
        bool whole = true;
        for (int r = 0; r < 2 && whole; ++r)
          for (const double v : uv[r]) whole = whole && v * scale == std::round(v * scale);
        if (whole) step = 1 / scale;
      }
      if (step == 0 || count < 16) continue;
      std::vector<std::array<double, 4>> rows(count);
      for (size_t i = 0; i < count; ++i)
        rows[i] = {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], 1.0};
      std::array<double, 4> planes[2];
      if (!FitPlane(rows, uv[0], planes[0]) || !FitPlane(rows, uv[1], planes[1])) continue;
      std::vector<float> left(count * 2);
      bool near = true;
      for (size_t i = 0; i < count && near; ++i)
        for (int r = 0; r < 2; ++r) {
          // As the game's reader computes it, term by term.
          const double* w = planes[r].data();
          const double projected = w[0] * positions[i * 3] + w[1] * positions[i * 3 + 1] +
                                   w[2] * positions[i * 3 + 2] + w[3];
          const double rest = uv[r][i] - std::round(projected / step) * step;
          near = near && std::fabs(rest) <= 4 * step;
          left[i * 2 + r] = static_cast<float>(rest);
        }
      if (!near) continue;
      for (size_t i = 0; i < count; ++i)
        std::memcpy(source.data() + at + i * stride, &left[i * 2], 8);
      primitive["extras"]["uvFromPosition"] = {{"rows", {Json(planes[0]), Json(planes[1])}},
                                               {"step", step}};
    }
}

// Drops the views no accessor reads any more (the lists ToCachedLists wrote
// anew stand in for the old ones).
void DropUnreadViews(Json& doc) {
  std::vector<Json*> uses;
  for (Json& a : doc["accessors"]) {
    if (a.contains("bufferView")) uses.push_back(&a["bufferView"]);
    if (a.contains("sparse")) {
      uses.push_back(&a["sparse"]["indices"]["bufferView"]);
      uses.push_back(&a["sparse"]["values"]["bufferView"]);
    }
  }
  std::vector<bool> read(doc["bufferViews"].size());
  for (const Json* use : uses) read[use->get<size_t>()] = true;
  std::vector<size_t> moved(read.size());
  Json kept = Json::array();
  for (size_t v = 0; v < read.size(); ++v) {
    moved[v] = kept.size();
    if (read[v]) kept.push_back(doc["bufferViews"][v]);
  }
  for (Json* use : uses) *use = moved[use->get<size_t>()];
  doc["bufferViews"] = kept;
}

// A packed file as plain: every compressed view decoded into one buffer, the
// fallback buffer and the extension gone.
bool Unpack(Json& doc, std::string& source, std::string& error) {
  std::string plain;
  for (Json& view : doc["bufferViews"]) {
    Pad(plain, '\0');
    const size_t at = plain.size();
    if (!view.contains("extensions") || !view["extensions"].contains("EXT_meshopt_compression")) {
      plain.append(source, view.value("byteOffset", size_t{0}), view["byteLength"].get<size_t>());
    } else {
      const Json& packed = view["extensions"]["EXT_meshopt_compression"];
      const size_t count = packed["count"], stride = packed["byteStride"];
      const auto* data =
          reinterpret_cast<const unsigned char*>(source.data() + packed.value("byteOffset", 0));
      const size_t length = packed["byteLength"];
      std::vector<unsigned char> out(count * stride);
      const std::string mode = packed["mode"];
      const int result = mode == "ATTRIBUTES"
                             ? meshopt_decodeVertexBuffer(out.data(), count, stride, data, length)
                         : mode == "TRIANGLES"
                             ? meshopt_decodeIndexBuffer(out.data(), count, stride, data, length)
                             : meshopt_decodeIndexSequence(out.data(), count, stride, data, length);
      if (result != 0) {
        error = "a compressed view cannot be read";
        return false;
      }
      if (packed.value("filter", "NONE") == "EXPONENTIAL")
        meshopt_decodeFilterExp(out.data(), count, stride);
      plain.append(reinterpret_cast<const char*>(out.data()), view["byteLength"].get<size_t>());
      view["extensions"].erase("EXT_meshopt_compression");
      if (view["extensions"].empty()) view.erase("extensions");
    }
    view["buffer"] = 0;
    view["byteOffset"] = at;
  }
  Pad(plain, '\0');
  source = std::move(plain);
  doc["buffers"] = Json::array({{{"byteLength", source.size()}}});
  for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
    if (!doc.contains(list)) continue;
    Json names = Json::array();
    for (const Json& name : doc[list])
      if (name != "EXT_meshopt_compression") names.push_back(name);
    if (names.empty())
      doc.erase(list);
    else
      doc[list] = names;
  }
  return true;
}

// The draw list alone as a mesh of its own: a lower-detail copy of a body
// for the page's first part, which stands in for the full one until it
// comes. Each primitive with a "drawIndices" list keeps only the vertices
// that list names, in the order it first names them, with every attribute
// and blend shape of theirs as it was, and that list as its indices.
bool KeepDrawListAlone(Json& doc, std::string& source, std::string& error) {
  for (Json& mesh : doc["meshes"])
    for (Json& primitive : mesh["primitives"]) {
      if (!primitive.contains("extras") || !primitive["extras"].contains("drawIndices")) continue;
      const int mode = primitive.value("mode", 4);
      const size_t vertices =
          doc["accessors"][primitive["attributes"]["POSITION"].get<size_t>()]["count"]
              .get<size_t>();
      std::vector<unsigned int> list =
          TriangleList(ReadIndices(doc, source, primitive["extras"]["drawIndices"]), mode);
      std::vector<unsigned int> order(vertices, ~0u), kept;
      for (unsigned int& v : list) {
        if (v >= vertices) {
          error = "a draw list names a vertex the primitive does not have";
          return false;
        }
        if (order[v] == ~0u) {
          order[v] = static_cast<unsigned int>(kept.size());
          kept.push_back(v);
        }
        v = order[v];
      }
      std::vector<Json*> accessors;
      for (auto& [name, accessor] : primitive["attributes"].items()) accessors.push_back(&accessor);
      if (primitive.contains("targets"))
        for (Json& target : primitive["targets"])
          for (auto& [name, accessor] : target.items()) accessors.push_back(&accessor);
      for (Json* use : accessors) {
        Json a = doc["accessors"][use->get<size_t>()];
        if (a["count"] != vertices || !a.contains("bufferView") || a.contains("sparse")) {
          error = "a vertex attribute is not one plain value a vertex";
          return false;
        }
        const Json& view = doc["bufferViews"][a["bufferView"].get<size_t>()];
        const size_t size = ComponentSize(a["componentType"]) * Components(a["type"]);
        const size_t stride = view.value("byteStride", size);
        const size_t at = view.value("byteOffset", size_t{0}) + a.value("byteOffset", size_t{0});
        const std::string old = source.substr(at, stride * vertices);
        Pad(source, '\0');
        const size_t offset = source.size();
        for (const unsigned int v : kept) {
          source.append(old, v * stride, size);
          source.append(-size % 4, '\0');
        }
        Json written = {
            {"buffer", 0}, {"byteOffset", offset}, {"byteLength", source.size() - offset}};
        if (size % 4 != 0) written["byteStride"] = size + (-size % 4);
        doc["bufferViews"].push_back(written);
        a["bufferView"] = doc["bufferViews"].size() - 1;
        a.erase("byteOffset");
        a["count"] = kept.size();
        // The bounds of what is left, as the numbers are stored.
        if (a.contains("min") && a.contains("max")) {
          const size_t n = Components(a["type"]), component = ComponentSize(a["componentType"]);
          const bool normalized = a.value("normalized", false);
          std::vector<double> low(n, INFINITY), high(n, -INFINITY);
          for (size_t i = 0; i < kept.size(); ++i)
            for (size_t c = 0; c < n; ++c) {
              const char* p = source.data() + offset + i * (size + (-size % 4)) + c * component;
              double value = 0;
              switch (a["componentType"].get<int>()) {
                case 5126: {
                  float f;
                  std::memcpy(&f, p, 4);
                  value = f;
                  break;
                }
                case 5122: {
                  int16_t x;
                  std::memcpy(&x, p, 2);
                  value = x;
                  break;
                }
                case 5123: {
                  uint16_t x;
                  std::memcpy(&x, p, 2);
                  value = x;
                  break;
                }
                case 5120:
                  value = static_cast<signed char>(*p);
                  break;
                case 5121:
                  value = static_cast<unsigned char>(*p);
                  break;
                default: {
                  uint32_t x;
                  std::memcpy(&x, p, 4);
                  value = x;
                  break;
                }
              }
              // Bounds of a normalised accessor are of the values it stands for.
              if (normalized) {
                const int type = a["componentType"];
                const double top = type == 5120   ? 127
                                   : type == 5121 ? 255
                                   : type == 5122 ? 32767
                                                  : 65535;
                value = std::max(value / top, -1.0);
              }
              low[c] = std::min(low[c], value);
              high[c] = std::max(high[c], value);
            }
          if (!kept.empty()) {
            a["min"] = low;
            a["max"] = high;
          }
        }
        doc["accessors"].push_back(a);
        *use = doc["accessors"].size() - 1;
      }
      doc["accessors"].push_back({{"componentType", 5125}, {"count", 0}, {"type", "SCALAR"}});
      WriteIndices(doc, source, doc["accessors"].size() - 1, list, kept.size());
      primitive["indices"] = doc["accessors"].size() - 1;
      primitive["mode"] = 4;
      primitive["extras"].erase("drawIndices");
      if (primitive["extras"].empty()) primitive.erase("extras");
    }
  return true;
}

// Drops the accessors nothing reads any more (those of the vertices a
// lower-detail copy left out), then the views only they read.
void DropUnreadAccessors(Json& doc) {
  std::vector<Json*> uses;
  for (Json& mesh : doc["meshes"])
    for (Json& primitive : mesh["primitives"]) {
      for (auto& [name, accessor] : primitive["attributes"].items()) uses.push_back(&accessor);
      if (primitive.contains("indices")) uses.push_back(&primitive["indices"]);
      if (primitive.contains("extras") && primitive["extras"].contains("drawIndices"))
        uses.push_back(&primitive["extras"]["drawIndices"]);
      if (primitive.contains("targets"))
        for (Json& target : primitive["targets"])
          for (auto& [name, accessor] : target.items()) uses.push_back(&accessor);
    }
  if (doc.contains("skins"))
    for (Json& skin : doc["skins"])
      if (skin.contains("inverseBindMatrices")) uses.push_back(&skin["inverseBindMatrices"]);
  if (doc.contains("animations"))
    for (Json& animation : doc["animations"])
      for (Json& sampler : animation["samplers"]) {
        uses.push_back(&sampler["input"]);
        uses.push_back(&sampler["output"]);
      }
  std::vector<bool> read(doc["accessors"].size());
  for (const Json* use : uses) read[use->get<size_t>()] = true;
  std::vector<size_t> moved(read.size());
  Json kept = Json::array();
  for (size_t a = 0; a < read.size(); ++a) {
    moved[a] = kept.size();
    if (read[a]) kept.push_back(doc["accessors"][a]);
  }
  for (Json* use : uses) *use = moved[use->get<size_t>()];
  doc["accessors"] = kept;
  DropUnreadViews(doc);
}

int Die(const std::string& text) {
  std::cerr << "pack_glb: " << text << "\n";
  return 1;
}

}  // namespace

// The packed file of a plain document and its binary data.
std::optional<std::string> Packed(Json doc, const std::string& source) {
  // The element size of every view, from the accessors that read it.
  std::map<size_t, size_t> elementSize;
  std::map<size_t, bool> isIndex, isFloat, isTriangles;
  for (const Json& accessor : doc.value("accessors", Json::array())) {
    const size_t size = ComponentSize(accessor["componentType"]) * Components(accessor["type"]);
    if (accessor.contains("bufferView")) {
      elementSize[accessor["bufferView"]] = size;
      isFloat[accessor["bufferView"]] = accessor["componentType"] == 5126;
    }
    if (accessor.contains("sparse")) {
      const Json& sparse = accessor["sparse"];
      elementSize[sparse["indices"]["bufferView"]] =
          ComponentSize(sparse["indices"]["componentType"]);
      elementSize[sparse["values"]["bufferView"]] = size;
    }
  }
  for (const Json& mesh : doc.value("meshes", Json::array()))
    for (const Json& primitive : mesh["primitives"]) {
      std::vector<size_t> lists;
      if (primitive.contains("indices")) lists.push_back(primitive["indices"]);
      if (primitive.contains("extras") && primitive["extras"].contains("drawIndices"))
        lists.push_back(primitive["extras"]["drawIndices"]);
      for (const size_t list : lists) {
        isIndex[doc["accessors"][list]["bufferView"]] = true;
        isTriangles[doc["accessors"][list]["bufferView"]] = primitive.value("mode", 4) == 4;
      }
    }

  std::string bin, fallback;
  Json& views = doc["bufferViews"];
  for (size_t v = 0; v < views.size(); ++v) {
    Json& view = views[v];
    const size_t offset = view.value("byteOffset", size_t{0});
    const size_t length = view["byteLength"];
    const size_t stride = view.value("byteStride", elementSize.count(v) ? elementSize[v] : 0);
    const auto* data = reinterpret_cast<const unsigned char*>(source.data() + offset);
    const bool indices = isIndex[v] && (stride == 2 || stride == 4);
    const bool triangles = indices && isTriangles[v] && stride != 0 && length / stride % 3 == 0;
    if (stride == 0 || length % stride != 0 || (!indices && stride % 4 != 0)) {
      Pad(bin, '\0');
      view["byteOffset"] = bin.size();
      bin.append(source, offset, length);
      continue;
    }
    const size_t count = length / stride;
    std::vector<unsigned char> packed;
    bool filtered = false;
    if (indices) {
      std::vector<unsigned int> list(count);
      for (size_t i = 0; i < count; ++i) {
        uint16_t small = 0;
        if (stride == 2)
          std::memcpy(&small, data + i * 2, 2);
        else
          std::memcpy(&list[i], data + i * 4, 4);
        if (stride == 2) list[i] = small;
      }
      if (triangles) {
        meshopt_encodeIndexVersion(1);
        const unsigned int top = list.empty() ? 0 : *std::max_element(list.begin(), list.end());
        packed.resize(meshopt_encodeIndexBufferBound(count, top + 1));
        packed.resize(meshopt_encodeIndexBuffer(packed.data(), packed.size(), list.data(), count));
      } else {
        // The version the game reads (the setting is the library's, for both codecs).
        meshopt_encodeIndexVersion(0);
        packed.resize(meshopt_encodeIndexSequenceBound(count, size_t{1} << 31));
        packed.resize(
            meshopt_encodeIndexSequence(packed.data(), packed.size(), list.data(), count));
      }
    } else {
      std::vector<unsigned char> exponential;
      filtered = isFloat[v] && ExponentialForm(data, length / 4, exponential);
      if (filtered) data = exponential.data();
      packed.resize(meshopt_encodeVertexBufferBound(count, stride));
      packed.resize(meshopt_encodeVertexBuffer(packed.data(), packed.size(), data, count, stride));
    }
    if (packed.empty()) {
      Die("view " + std::to_string(v) + " could not be compressed");
      return std::nullopt;
    }
    Pad(bin, '\0');
    Json extension = {{"buffer", 0},
                      {"byteOffset", bin.size()},
                      {"byteLength", packed.size()},
                      {"byteStride", stride},
                      {"count", count},
                      {"mode", triangles ? "TRIANGLES"
                               : indices ? "INDICES"
                                         : "ATTRIBUTES"}};
    if (filtered) extension["filter"] = "EXPONENTIAL";
    bin.append(reinterpret_cast<const char*>(packed.data()), packed.size());
    fallback.append(-fallback.size() % 4, '\0');
    view["buffer"] = 1;
    view["byteOffset"] = fallback.size();
    fallback.append(length, '\0');
    view["extensions"]["EXT_meshopt_compression"] = extension;
  }
  Pad(bin, '\0');
  doc["buffers"] =
      Json::array({{{"byteLength", bin.size()}},
                   {{"byteLength", fallback.size()},
                    {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}}});
  for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
    Json names = doc.value(list, Json::array());
    names.push_back("EXT_meshopt_compression");
    doc[list] = names;
  }

  std::string text = doc.dump();
  Pad(text, ' ');
  std::string out;
  AppendU32(out, 0x46546C67);
  AppendU32(out, 2);
  AppendU32(out, static_cast<uint32_t>(28 + text.size() + bin.size()));
  AppendU32(out, static_cast<uint32_t>(text.size()));
  AppendU32(out, 0x4E4F534A);
  out += text;
  AppendU32(out, static_cast<uint32_t>(bin.size()));
  AppendU32(out, 0x004E4942);
  out += bin;
  return out;
}

int main(int argc, char** argv) {
  std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (in.size() < 28 || ReadU32(in, 0) != 0x46546C67) return Die("the input is not a .glb");
  const size_t jsonLength = ReadU32(in, 12);
  Json doc = Json::parse(in.substr(20, jsonLength));
  std::string source;
  if (28 + jsonLength <= in.size())
    source = in.substr(28 + jsonLength, ReadU32(in, 20 + jsonLength));

  // A file packed already keeps its layout, so that packing it again gives
  // the same file, unless --lay-out-again asks for every way again (for a
  // file packed by an older packer).
  //
  // --draw-list-alone writes the lower-detail copy instead (KeepDrawListAlone),
  // laid out every way.
  const std::string option = argc == 2 ? argv[1] : "";
  const bool alone = option == "--draw-list-alone";
  const bool again = alone || option == "--lay-out-again";
  if (argc > 2 || (argc == 2 && !again))
    return Die("usage: pack_glb [--lay-out-again | --draw-list-alone] < IN.glb > OUT.glb");
  bool packed = false;
  const Json used = doc.value("extensionsUsed", Json::array());
  if (std::find(used.begin(), used.end(), Json("EXT_meshopt_compression")) != used.end()) {
    std::string error;
    if (!Unpack(doc, source, error)) return Die(error);
    packed = !again;
  }
  if (alone) {
    std::string error;
    if (!KeepDrawListAlone(doc, source, error)) return Die(error);
    DropUnreadAccessors(doc);
  } else {
    AddDrawLists(doc, source);
  }

  // Packed every way, the smallest kept: a mesh of flat parts with many
  // seams (the lounger) packs smaller with its triangles as it was made, and
  // a small plane's coordinates cost less whole than as remainders.
  std::optional<std::string> out;
  for (const bool remainders : {false, !packed})
    for (const bool lists : {false, !packed}) {
      Json way = doc;
      std::string data = source;
      if (remainders) UvsAsRemainders(way, data);
      if (lists) {
        ToCachedLists(way, data);
        DropUnreadViews(way);
      }
      std::optional<std::string> result = Packed(way, data);
      if (!result) return 1;
      if (!out || result->size() < out->size()) out = std::move(result);
    }
  std::cout.write(out->data(), static_cast<std::streamsize>(out->size()));
  return std::cout ? 0 : 1;
}
