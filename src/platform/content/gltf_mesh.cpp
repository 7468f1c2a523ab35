#include "platform/content/gltf_mesh.h"

#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "platform/content/meshopt_views.h"
#include "platform/content/stb_image_decode.h"

// The project compiles stb_image once, in stb_image_decode.cpp; tinygltf gets
// our decoder instead of its own copy, and no file system: a .glb carries all
// it needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

namespace suntan {

namespace {

bool DecodeEmbeddedImage(tinygltf::Image* image, const int index, std::string* err, std::string*,
                         int, int, const unsigned char* bytes, int size, void*) {
  DecodedImage decoded;
  std::string problem;
  if (!DecodeImageRgba(
          std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)),
          decoded, problem)) {
    if (err) *err += "image " + std::to_string(index) + ": " + problem + "\n";
    return false;
  }
  image->width = decoded.width;
  image->height = decoded.height;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(decoded.rgba);
  return true;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Reads one accessor as floats, `width` of them an element, with the bounds of
// its view and buffer checked (tinygltf leaves that to us).
class AccessorReader {
 public:
  explicit AccessorReader(const tinygltf::Model& model) : model_(model) {}

  // Floats, or the integer forms that mesh quantization allows (normalised or
  // not), turned into floats as glTF says.
  bool Floats(int index, int type, int width, const std::string& what, std::vector<float>& out,
              std::string& error) const {
    const tinygltf::Accessor* accessor = Find(index, what, error);
    if (!accessor) return false;
    const size_t componentSize = ComponentSize(accessor->componentType);
    if (accessor->type != type || componentSize == 0) {
      error = what + ": expected " + std::to_string(width) + " numbers an element";
      return false;
    }
    const size_t n = static_cast<size_t>(width);
    out.assign(accessor->count * n, 0.0f);
    const auto decode = [&](const unsigned char* at, float* to) {
      for (size_t k = 0; k < n; ++k)
        to[k] = Component(at + k * componentSize, accessor->componentType, accessor->normalized);
    };
    if (accessor->bufferView >= 0 &&
        !Copy(*accessor, componentSize * n, what, error,
              [&](size_t i, const unsigned char* at) { decode(at, &out[i * n]); }))
      return false;
    if (accessor->sparse.isSparse)
      return Sparse(*accessor, n, componentSize, decode, what, out, error);
    return true;
  }

  bool Indices(int index, size_t vertexCount, const std::string& what, std::vector<uint32_t>& out,
               std::string& error) const {
    const tinygltf::Accessor* accessor = Find(index, what, error);
    if (!accessor) return false;
    if (accessor->type != TINYGLTF_TYPE_SCALAR || accessor->sparse.isSparse ||
        accessor->bufferView < 0) {
      error = what + ": expected a plain list of vertex indices";
      return false;
    }
    out.resize(accessor->count);
    if (!IndexList(*accessor, what, out, error)) return false;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] >= vertexCount) {
        error = what + "[" + std::to_string(i) + "]: vertex " + std::to_string(out[i]) +
                " does not exist (the primitive has " + std::to_string(vertexCount) + ")";
        return false;
      }
    }
    return true;
  }

  size_t Count(int index) const {
    return index >= 0 && static_cast<size_t>(index) < model_.accessors.size()
               ? model_.accessors[static_cast<size_t>(index)].count
               : 0;
  }

 private:
  const tinygltf::Accessor* Find(int index, const std::string& what, std::string& error) const {
    if (index < 0 || static_cast<size_t>(index) >= model_.accessors.size()) {
      error = what + ": accessor " + std::to_string(index) + " does not exist";
      return nullptr;
    }
    return &model_.accessors[static_cast<size_t>(index)];
  }

  // The bytes of `count` elements of `elementSize` in view `viewIndex` from
  // `offset`, or null when they do not fit.
  const unsigned char* Span(int viewIndex, size_t offset, size_t count, size_t elementSize,
                            size_t& stride, const std::string& what, std::string& error) const {
    if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= model_.bufferViews.size()) {
      error = what + ": buffer view " + std::to_string(viewIndex) + " does not exist";
      return nullptr;
    }
    const tinygltf::BufferView& view = model_.bufferViews[static_cast<size_t>(viewIndex)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model_.buffers.size()) {
      error = what + ": buffer " + std::to_string(view.buffer) + " does not exist";
      return nullptr;
    }
    const std::vector<unsigned char>& data = model_.buffers[static_cast<size_t>(view.buffer)].data;
    stride = view.byteStride ? view.byteStride : elementSize;
    const size_t needed = count == 0 ? 0 : offset + stride * (count - 1) + elementSize;
    if (view.byteOffset + view.byteLength > data.size() || needed > view.byteLength) {
      error = what + ": the data runs past the end of its buffer";
      return nullptr;
    }
    return data.data() + view.byteOffset + offset;
  }

  template <class Each>
  bool Copy(const tinygltf::Accessor& accessor, size_t elementSize, const std::string& what,
            std::string& error, Each each) const {
    size_t stride = 0;
    const unsigned char* at = Span(accessor.bufferView, accessor.byteOffset, accessor.count,
                                   elementSize, stride, what, error);
    if (!at) return false;
    for (size_t i = 0; i < accessor.count; ++i) each(i, at + i * stride);
    return true;
  }

  bool IndexList(const tinygltf::Accessor& accessor, const std::string& what,
                 std::vector<uint32_t>& out, std::string& error) const {
    switch (accessor.componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return Copy(accessor, 1, what, error,
                    [&](size_t i, const unsigned char* at) { out[i] = *at; });
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return Copy(accessor, 2, what, error, [&](size_t i, const unsigned char* at) {
          uint16_t v;
          std::memcpy(&v, at, 2);
          out[i] = v;
        });
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return Copy(accessor, 4, what, error,
                    [&](size_t i, const unsigned char* at) { std::memcpy(&out[i], at, 4); });
      default:
        error = what + ": vertex indices must be unsigned 8, 16 or 32 bit integers";
        return false;
    }
  }

  template <class Decode>
  bool Sparse(const tinygltf::Accessor& accessor, size_t width, size_t componentSize, Decode decode,
              const std::string& what, std::vector<float>& out, std::string& error) const {
    const auto& sparse = accessor.sparse;
    tinygltf::Accessor indices;
    indices.bufferView = sparse.indices.bufferView;
    indices.byteOffset = sparse.indices.byteOffset;
    indices.componentType = sparse.indices.componentType;
    indices.count = static_cast<size_t>(sparse.count);
    std::vector<uint32_t> targets(indices.count);
    if (!IndexList(indices, what + " (sparse indices)", targets, error)) return false;
    const size_t elementSize = componentSize * width;
    size_t stride = 0;
    const unsigned char* values = Span(sparse.values.bufferView, sparse.values.byteOffset,
                                       targets.size(), elementSize, stride, what, error);
    if (!values) return false;
    for (size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] >= accessor.count) {
        error = what + ": sparse element " + std::to_string(targets[i]) + " is outside its " +
                std::to_string(accessor.count);
        return false;
      }
      decode(values + i * elementSize, &out[targets[i] * width]);
    }
    return true;
  }

  static size_t ComponentSize(int componentType) {
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
      default:
        return 0;
    }
  }

  static float Component(const unsigned char* at, int componentType, bool normalized) {
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto v = static_cast<float>(static_cast<int8_t>(*at));
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? *at / 255.0f : *at;
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? v / 65535.0f : static_cast<float>(v);
      }
      default: {
        float v;
        std::memcpy(&v, at, 4);
        return v;
      }
    }
  }

  const tinygltf::Model& model_;
};

Mat4 NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Mat4 m(1.0f);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(node.matrix[c * 4 + r]);
    return m;
  }
  Vec3 t(0.0f), s(1.0f);
  Quat q(1.0f, 0.0f, 0.0f, 0.0f);
  if (node.translation.size() == 3)
    t = Vec3(node.translation[0], node.translation[1], node.translation[2]);
  if (node.scale.size() == 3) s = Vec3(node.scale[0], node.scale[1], node.scale[2]);
  if (node.rotation.size() == 4)
    q = Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
             static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
  return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), s);
}

// Where the first node showing `meshIndex` puts it, in glTF space; the
// identity when no node shows it.
Mat4 MeshPlacement(const tinygltf::Model& model, int meshIndex) {
  std::map<int, int> parentOf;
  for (size_t n = 0; n < model.nodes.size(); ++n)
    for (const int child : model.nodes[n].children) parentOf.emplace(child, static_cast<int>(n));
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    if (model.nodes[n].mesh != meshIndex) continue;
    Mat4 placement = NodeMatrix(model.nodes[n]);
    int at = static_cast<int>(n);
    for (size_t guard = 0; guard < model.nodes.size(); ++guard) {
      const auto parent = parentOf.find(at);
      if (parent == parentOf.end() || parent->second < 0 ||
          static_cast<size_t>(parent->second) >= model.nodes.size())
        break;
      at = parent->second;
      placement = NodeMatrix(model.nodes[static_cast<size_t>(at)]) * placement;
    }
    return placement;
  }
  return Mat4(1.0f);
}

std::vector<std::string> TargetNames(const tinygltf::Mesh& mesh, size_t count) {
  std::vector<std::string> names;
  // A mesh without extras (or with extras that are not an object) names no
  // shape; tinygltf may only be asked for a key of an object.
  static const tinygltf::Value kNone;
  const tinygltf::Value& listed = mesh.extras.IsObject() && mesh.extras.Has("targetNames")
                                      ? mesh.extras.Get("targetNames")
                                      : kNone;
  for (size_t i = 0; i < count; ++i) {
    const bool named =
        listed.IsArray() && i < listed.ArrayLen() && listed.Get(static_cast<int>(i)).IsString();
    names.push_back(named ? listed.Get(static_cast<int>(i)).Get<std::string>()
                          : "Shape " + std::to_string(i));
  }
  return names;
}

// Strips and fans as a plain triangle list, keeping each triangle's winding;
// the joins of a strip (triangles with a repeated vertex) are left out.
std::vector<uint32_t> TriangleList(const std::vector<uint32_t>& in, int mode) {
  std::vector<uint32_t> out;
  for (size_t i = 2; i < in.size(); ++i) {
    uint32_t a = in[i - 2], b = in[i - 1];
    const uint32_t c = in[i];
    if (mode == TINYGLTF_MODE_TRIANGLE_FAN) a = in[0];
    if (mode == TINYGLTF_MODE_TRIANGLE_STRIP && i % 2 == 1) std::swap(a, b);
    if (a == b || b == c || a == c) continue;
    out.insert(out.end(), {a, b, c});
  }
  return out;
}

class MeshBuilder {
 public:
  MeshBuilder(const tinygltf::Model& model, const tinygltf::Mesh& source)
      : reader_(model), source_(source) {}

  std::shared_ptr<Mesh> Build(const Mat4& placement, std::string& error) {
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = source_.name;
    targetCount_ = source_.primitives.empty() ? 0 : source_.primitives[0].targets.size();
    const std::vector<std::string> names = TargetNames(source_, targetCount_);
    for (const std::string& name : names) mesh_->blendShapes.push_back({name, {}, {}});
    hasNormals_ = true;
    for (size_t p = 0; p < source_.primitives.size(); ++p)
      if (!AddPrimitive(p, error)) return nullptr;
    if (mesh_->indices.empty()) {
      error = "mesh '" + source_.name + "' has no triangles";
      return nullptr;
    }
    Place(placement);
    if (!hasNormals_) mesh_->RecalculateNormals();
    if (!hasUvs_) mesh_->uvs.clear();
    for (BlendShape& shape : mesh_->blendShapes)
      if (!hasTargetNormals_) shape.deltaNormals.clear();
    return mesh_;
  }

 private:
  bool AddPrimitive(size_t p, std::string& error) {
    const tinygltf::Primitive& primitive = source_.primitives[p];
    const std::string at = "mesh '" + source_.name + "' primitive " + std::to_string(p);
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES &&
        primitive.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        primitive.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
      error = at + ": only triangles, strips and fans are supported (mode " +
              std::to_string(primitive.mode) + ")";
      return false;
    }
    const auto attribute = [&](const char* name) {
      const auto found = primitive.attributes.find(name);
      return found == primitive.attributes.end() ? -1 : found->second;
    };
    if (attribute("POSITION") < 0) {
      error = at + ": missing the POSITION attribute";
      return false;
    }
    std::vector<float> positions, normals, uvs;
    if (!reader_.Floats(attribute("POSITION"), TINYGLTF_TYPE_VEC3, 3, at + " POSITION", positions,
                        error))
      return false;
    const size_t count = positions.size() / 3;
    if (!Optional(attribute("NORMAL"), TINYGLTF_TYPE_VEC3, 3, count, at + " NORMAL", normals,
                  error) ||
        !Optional(attribute("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, 2, count, at + " TEXCOORD_0", uvs,
                  error))
      return false;
    hasNormals_ = hasNormals_ && !normals.empty();
    hasUvs_ = hasUvs_ || !uvs.empty();

    std::vector<uint32_t> indices;
    if (primitive.indices >= 0) {
      if (!reader_.Indices(primitive.indices, count, at + " indices", indices, error)) return false;
    } else {
      for (uint32_t i = 0; i < count; ++i) indices.push_back(i);
    }
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) indices = TriangleList(indices, primitive.mode);
    if (indices.size() % 3 != 0) {
      error = at + ": " + std::to_string(indices.size()) + " indices is not whole triangles";
      return false;
    }
    if (primitive.targets.size() != targetCount_) {
      error = at + ": " + std::to_string(primitive.targets.size()) +
              " morph targets where primitive 0 has " + std::to_string(targetCount_);
      return false;
    }
    const size_t base = mesh_->positions.size();
    for (size_t i = 0; i < count; ++i) {
      mesh_->positions.emplace_back(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
      mesh_->normals.push_back(normals.empty()
                                   ? Vec3(0, 1, 0)
                                   : Vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]));
      mesh_->uvs.push_back(uvs.empty() ? Vec2(0) : Vec2(uvs[i * 2], uvs[i * 2 + 1]));
    }
    for (const uint32_t index : indices)
      mesh_->indices.push_back(static_cast<uint32_t>(base + index));
    for (size_t t = 0; t < targetCount_; ++t)
      if (!AddTarget(primitive.targets[t], t, count, at, error)) return false;
    return true;
  }

  bool Optional(int accessor, int type, int width, size_t count, const std::string& what,
                std::vector<float>& out, std::string& error) const {
    if (accessor < 0) return true;
    if (!reader_.Floats(accessor, type, width, what, out, error)) return false;
    if (out.size() / static_cast<size_t>(width) != count) {
      error = what + ": " + std::to_string(out.size() / static_cast<size_t>(width)) +
              " elements for " + std::to_string(count) + " vertices";
      return false;
    }
    return true;
  }

  bool AddTarget(const std::map<std::string, int>& target, size_t t, size_t count,
                 const std::string& at, std::string& error) {
    const std::string what =
        at + " morph target " + std::to_string(t) + " ('" + mesh_->blendShapes[t].name + "')";
    const auto read = [&](const char* name, std::vector<float>& out) {
      const auto found = target.find(name);
      return found == target.end() ||
             Optional(found->second, TINYGLTF_TYPE_VEC3, 3, count, what + " " + name, out, error);
    };
    std::vector<float> positions, normals;
    if (!read("POSITION", positions) || !read("NORMAL", normals)) return false;
    hasTargetNormals_ = hasTargetNormals_ || !normals.empty();
    BlendShape& shape = mesh_->blendShapes[t];
    for (size_t i = 0; i < count; ++i) {
      shape.deltaPositions.push_back(
          positions.empty() ? Vec3(0)
                            : Vec3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]));
      shape.deltaNormals.push_back(
          normals.empty() ? Vec3(0) : Vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]));
    }
    return true;
  }

  // Into our space: the node's placement, X mirrored, rows counted from the
  // bottom of the picture.
  void Place(const Mat4& placement) {
    const glm::mat3 turn = glm::mat3(placement);
    const glm::mat3 normalTurn = glm::transpose(glm::inverse(turn));
    const Vec3 mirror(-1, 1, 1);
    for (size_t i = 0; i < mesh_->positions.size(); ++i) {
      mesh_->positions[i] = mirror * Vec3(placement * Vec4(mesh_->positions[i], 1.0f));
      const Vec3 n = normalTurn * mesh_->normals[i];
      mesh_->normals[i] = mirror * (glm::length(n) > 0 ? glm::normalize(n) : n);
      mesh_->uvs[i].y = 1.0f - mesh_->uvs[i].y;
    }
    for (BlendShape& shape : mesh_->blendShapes) {
      for (Vec3& d : shape.deltaPositions) d = mirror * (turn * d);
      for (Vec3& d : shape.deltaNormals) d = mirror * (normalTurn * d);
    }
  }

  AccessorReader reader_;
  const tinygltf::Mesh& source_;
  std::shared_ptr<Mesh> mesh_;
  size_t targetCount_ = 0;
  bool hasNormals_ = true;
  bool hasUvs_ = false;
  bool hasTargetNormals_ = false;
};

}  // namespace

std::shared_ptr<Mesh> DecodeGlbMesh(std::string_view bytes, std::string& error) {
  std::string expanded;
  if (!ExpandCompressedGlb(bytes, expanded, error)) return nullptr;
  if (!expanded.empty()) bytes = expanded;
  tinygltf::TinyGLTF gltf;
  gltf.SetImageLoader(DecodeEmbeddedImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  const bool loaded = gltf.LoadBinaryFromMemory(
      &model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
      static_cast<unsigned int>(bytes.size()));
  if (!loaded) {
    error = "not a readable glTF binary: " + Trimmed(err.empty() ? "no reason given" : err);
    return nullptr;
  }
  if (model.meshes.empty()) {
    error = "the file holds no mesh";
    return nullptr;
  }
  return MeshBuilder(model, model.meshes[0]).Build(MeshPlacement(model, 0), error);
}

}  // namespace suntan
