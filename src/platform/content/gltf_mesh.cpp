/*
 * Turns the bytes of a binary glTF file into one Mesh: the first mesh of the document, placed by
 * the first node that shows it. DecodeGlbMesh hands the bytes to DecodeGeometry, which splits them
 * into JSON and binary chunks, parses the JSON, unpacks compressed views and fills a GltfModel.
 * MeshBuilder then appends the primitives to a single Mesh, fetching their numbers through
 * AccessorReader, and afterwards places, checks and trims the result. The model holds views of the
 * binary data and pointers into the parsed JSON, so both must outlive the build. A step that fails
 * returns false or null with its message in error, and its caller stops there.
 */
#include "platform/content/gltf_mesh.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/content/meshopt_views.h"

namespace suntan {

namespace {

// The glTF codes the reader takes in.
constexpr int kByte = 5120, kUnsignedByte = 5121, kShort = 5122, kUnsignedShort = 5123,
              kUnsignedInt = 5125, kFloat = 5126;
// Codes of this reader's own: glTF writes accessor types as words, which TypeCode turns into
// these.
constexpr int kScalar = 1, kVec2 = 2, kVec3 = 3;
constexpr int kModeTriangles = 4, kModeTriangleStrip = 5, kModeTriangleFan = 6;

// The part of a glTF document the game reads: the geometry of its meshes and
// the nodes that place them, read straight from the parsed JSON. Images,
// materials, animations and the rest are never looked at, so none of them
// can cost a byte or a check.
struct GltfBuffer {
  std::string_view data;  // in the file's binary chunk
};

// Kept as the file states it. Whether the buffer exists and the view lies inside it is checked by
// AccessorReader::Span, when an accessor that uses the view is read.
struct GltfBufferView {
  int buffer = -1;
  size_t byteOffset = 0;
  size_t byteLength = 0;
  // 0 when the file gives none: the elements then follow each other without gaps.
  size_t byteStride = 0;
};

struct GltfAccessor {
  // -1 means no view: the elements start as zeros, and sparse changes may then be laid over them.
  int bufferView = -1;
  size_t byteOffset = 0;
  bool normalized = false;
  int componentType = 0;
  size_t count = 0;
  int type = 0;  // kScalar, kVec2, ... ; 0 for the matrix types, which no attribute here is
  struct Sparse {
    bool isSparse = false;
    // Read as plain ints, so negative numbers can arrive here and in the byte offsets below;
    // AccessorReader::Sparse refuses them before converting to size_t.
    int count = 0;
    struct {
      int bufferView = -1;
      int byteOffset = 0;
      int componentType = 0;
    } indices;
    struct {
      int bufferView = -1;
      int byteOffset = 0;
    } values;
  } sparse;
};

struct GltfPrimitive {
  std::map<std::string, int> attributes;
  // -1 when the primitive has no index list: its vertices are then taken in order, 0, 1, 2 and so
  // on.
  int indices = -1;
  int mode = kModeTriangles;
  // One map for each morph target, from attribute name to accessor index.
  std::vector<std::map<std::string, int>> targets;
  int drawIndices = -1;  // the "drawIndices" extra: a coarser list for drawing
  const nlohmann::json* uvFromPosition = nullptr;  // the "uvFromPosition" extra
};

struct GltfMesh {
  std::string name;
  std::vector<GltfPrimitive> primitives;
  // Points into the parsed JSON, as uvFromPosition does, so the document must neither change nor
  // go away while the model is in use.
  const nlohmann::json* targetNames = nullptr;  // the "targetNames" extra
};

struct GltfNode {
  int mesh = -1;
  std::vector<int> children;
  // Empty when the file leaves them out. NodeMatrix uses a list only when it has exactly the right
  // length.
  std::vector<double> matrix, translation, rotation, scale;
};

struct GltfModel {
  std::vector<GltfBuffer> buffers;
  std::vector<GltfBufferView> bufferViews;
  std::vector<GltfAccessor> accessors;
  std::vector<GltfMesh> meshes;
  std::vector<GltfNode> nodes;
};

// Reads the members of one object of the document; the first fault it meets
// is kept, named by the object ("accessor 3") and the member.
class MemberReader {
 public:
  // Keeps references to the object and to the error string, so both must outlive the reader. The
  // text in where opens each message, as in "accessor 3: 'count' is missing".
  MemberReader(const nlohmann::json& object, std::string where, std::string& error)
      : object_(object), where_(std::move(where)), error_(error) {}

  const nlohmann::json* Find(const char* key) const {
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
  }
  // A whole number of 0 or more, as large as a size_t holds.
  bool Unsigned(const char* key, size_t& out, bool required) {
    const nlohmann::json* value = Find(key);
    // The pattern shared by the readers below: a missing optional member is a success that leaves
    // out at its default, while a missing required one goes through Fail, which writes the message
    // and returns false.
    if (!value) return !required || Fail(key, "is missing");
    // The JSON library stores whole numbers without a minus sign as unsigned, so both -1 and 3.0
    // are refused here.
    if (!value->is_number_unsigned()) return Fail(key, "is not a whole number of 0 or more");
    const uint64_t number = value->get<uint64_t>();
    // Matters where size_t has 32 bits: 4294967296 would otherwise turn into 0 in the cast and
    // pass the later range checks.
    if (number > std::numeric_limits<size_t>::max()) return Fail(key, "is too large");
    out = static_cast<size_t>(number);
    return true;
  }
  // Takes negative numbers too. The code that uses the value decides whether they mean "none", as
  // for an index of -1, or a fault.
  bool Int(const char* key, int& out, bool required) {
    const nlohmann::json* value = Find(key);
    if (!value) return !required || Fail(key, "is missing");
    if (!IsInt(*value)) return Fail(key, "is not a whole number that an int holds");
    out = value->get<int>();
    return true;
  }
  bool Bool(const char* key, bool& out) {
    const nlohmann::json* value = Find(key);
    if (!value) return true;
    if (!value->is_boolean()) return Fail(key, "is not true or false");
    out = value->get<bool>();
    return true;
  }
  bool String(const char* key, std::string& out, bool required) {
    const nlohmann::json* value = Find(key);
    if (!value) return !required || Fail(key, "is missing");
    if (!value->is_string()) return Fail(key, "is not a string");
    out = value->get<std::string>();
    return true;
  }
  // Appends to out, which callers pass in empty. The length is not checked here; NodeMatrix does
  // that.
  bool Numbers(const char* key, std::vector<double>& out) {
    const nlohmann::json* value = Find(key);
    if (!value) return true;
    if (!value->is_array()) return Fail(key, "is not a list of numbers");
    for (const nlohmann::json& number : *value) {
      if (!number.is_number()) return Fail(key, "is not a list of numbers");
      out.push_back(number.get<double>());
    }
    return true;
  }
  bool Ints(const char* key, std::vector<int>& out) {
    const nlohmann::json* value = Find(key);
    if (!value) return true;
    if (!value->is_array()) return Fail(key, "is not a list of whole numbers");
    for (const nlohmann::json& number : *value) {
      if (!IsInt(number)) return Fail(key, "is not a list of whole numbers");
      out.push_back(number.get<int>());
    }
    return true;
  }
  // Names to accessor indices, as the attributes of a primitive and of its
  // morph targets are written.
  bool Attributes(const nlohmann::json& object, const char* what, std::map<std::string, int>& out) {
    if (!object.is_object()) return Fail(what, "is not an object");
    for (const auto& [name, index] : object.items()) {
      if (!IsInt(index)) return Fail(what, "names an accessor by something else than its number");
      out[name] = index.get<int>();
    }
    return true;
  }
  // Returns false so that a caller can report and leave in one statement. It overwrites error, so
  // the first fault is the one kept only because callers stop at the first false.
  bool Fail(const char* key, const char* problem) {
    error_ = where_ + ": '" + key + "' " + problem;
    return false;
  }
  // The members of an object inside this one.
  MemberReader Inner(const nlohmann::json& object, const std::string& name) const {
    // Shares this reader's error string and lengthens the location, giving for example "accessor 3
    // sparse indices: 'bufferView' is missing".
    return MemberReader(object, where_ + " " + name, error_);
  }

 private:
  static bool IsInt(const nlohmann::json& value) {
    // Unsigned values are tested first, as unsigned: the library also counts them as integers, and
    // read as int64_t the number 18446744073709551615 would become -1 and pass the range test
    // below.
    if (value.is_number_unsigned())
      return value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    if (!value.is_number_integer()) return false;
    const int64_t number = value.get<int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
  }

  const nlohmann::json& object_;
  std::string where_;
  std::string& error_;
};

// Each object of the list `key` read by `read`, in order; a list that is not
// there is empty.
template <class T, class Read>
bool ReadList(const nlohmann::json& gltf, const char* key, const char* what, std::vector<T>& out,
              std::string& error, Read read) {
  const auto found = gltf.find(key);
  if (found == gltf.end()) return true;
  if (!found->is_array()) {
    error = std::string("'") + key + "' is not a list";
    return false;
  }
  // The order matters: views, accessors, nodes and meshes refer to each other by position, so an
  // object that cannot be read ends the whole read rather than being skipped, which would shift
  // the ones after it.
  for (size_t i = 0; i < found->size(); ++i) {
    const nlohmann::json& object = (*found)[i];
    const std::string where = std::string(what) + " " + std::to_string(i);
    if (!object.is_object()) {
      error = where + " is not an object";
      return false;
    }
    MemberReader reader(object, where, error);
    T item;
    if (!read(reader, object, item)) return false;
    out.push_back(std::move(item));
  }
  return true;
}

// Returns 0 for the types that are valid glTF but not read here, VEC4 among them. Floats and
// Indices ask for a nonzero code, so such an accessor is refused when it is used, not when the
// file is read.
int TypeCode(const std::string& type) {
  if (type == "SCALAR") return kScalar;
  if (type == "VEC2") return kVec2;
  if (type == "VEC3") return kVec3;
  return 0;
}

// An accessor without a "sparse" member is a success and leaves isSparse false. Only the shape of
// the JSON is checked here; the count, offsets and views are checked against the data in
// AccessorReader::Sparse.
bool ReadSparse(MemberReader& accessor, GltfAccessor::Sparse& out) {
  const nlohmann::json* sparse = accessor.Find("sparse");
  if (!sparse) return true;
  out.isSparse = true;
  if (!sparse->is_object()) return accessor.Fail("sparse", "is not an object");
  MemberReader reader = accessor.Inner(*sparse, "sparse");
  if (!reader.Int("count", out.count, true)) return false;
  const nlohmann::json* indices = reader.Find("indices");
  const nlohmann::json* values = reader.Find("values");
  if (!indices || !indices->is_object()) return reader.Fail("indices", "is not an object");
  if (!values || !values->is_object()) return reader.Fail("values", "is not an object");
  MemberReader in = reader.Inner(*indices, "indices");
  MemberReader to = reader.Inner(*values, "values");
  return in.Int("bufferView", out.indices.bufferView, true) &&
         in.Int("byteOffset", out.indices.byteOffset, false) &&
         in.Int("componentType", out.indices.componentType, true) &&
         to.Int("bufferView", out.values.bufferView, true) &&
         to.Int("byteOffset", out.values.byteOffset, false);
}

bool ReadPrimitive(MemberReader& reader, const nlohmann::json& object, GltfPrimitive& out) {
  if (!reader.Int("mode", out.mode, false) || !reader.Int("indices", out.indices, false))
    return false;
  const nlohmann::json* attributes = reader.Find("attributes");
  if (!attributes) return reader.Fail("attributes", "is missing");
  if (!reader.Attributes(*attributes, "attributes", out.attributes)) return false;
  // The targets stay in file order, because their position is what ties them to a blend shape and
  // its name.
  if (const nlohmann::json* targets = reader.Find("targets")) {
    if (!targets->is_array()) return reader.Fail("targets", "is not a list");
    for (const nlohmann::json& target : *targets) {
      out.targets.emplace_back();
      if (!reader.Attributes(target, "targets", out.targets.back())) return false;
    }
  }
  const auto extras = object.find("extras");
  if (extras != object.end() && extras->is_object()) {
    const auto draw = extras->find("drawIndices");
    // Extras are free-form, so a drawIndices that is not a whole number is passed over as somebody
    // else's data. A whole number that an int cannot hold is an error, and a negative one counts
    // as no list.
    if (draw != extras->end() && draw->is_number_integer()) {
      MemberReader inner = reader.Inner(*extras, "extras");
      if (!inner.Int("drawIndices", out.drawIndices, true)) return false;
    }
    // Only the address is taken here. The contents are checked in AddUvsFromPositions, and only
    // for a primitive that has texture coordinates.
    if (const auto plane = extras->find("uvFromPosition"); plane != extras->end())
      out.uvFromPosition = &*plane;
  }
  return true;
}

// Fills the model list by list and stops at the first fault. References between the lists are not
// followed here, so a bad index in a part that the first mesh does not use does not refuse the
// file.
bool ReadModel(const nlohmann::json& gltf, std::string_view bin, bool hasBin, GltfModel& model,
               std::string& error) {
  const auto asset = gltf.find("asset");
  if (asset == gltf.end() || !asset->is_object() || !asset->contains("version") ||
      !(*asset)["version"].is_string()) {
    error = "no 'asset' object with its 'version'";
    return false;
  }
  const auto buffer = [&](MemberReader& r, const nlohmann::json&, GltfBuffer& out) {
    size_t length = 0;
    std::string uri;
    if (!r.Unsigned("byteLength", length, true) || !r.String("uri", uri, false)) return false;
    // The game's files keep their data in the file's own binary chunk.
    if (!uri.empty()) return r.Fail("uri", "names data outside the file, which is not read");
    // An empty chunk is refused along with a missing one, so a buffer in the model has a non-null
    // data pointer. Span depends on that, since it returns null to mean failure.
    if (!hasBin || bin.empty())
      return r.Fail("byteLength", "asks for a binary chunk the file lacks");
    if (length > bin.size()) return r.Fail("byteLength", "is more than the binary chunk holds");
    // A buffer is the first byteLength bytes of the chunk. The chunk may be longer, as when it is
    // padded at the end.
    out.data = bin.substr(0, length);
    return true;
  };
  const auto view = [](MemberReader& r, const nlohmann::json&, GltfBufferView& out) {
    if (!r.Int("buffer", out.buffer, true) || !r.Unsigned("byteOffset", out.byteOffset, false) ||
        !r.Unsigned("byteLength", out.byteLength, true) ||
        !r.Unsigned("byteStride", out.byteStride, false))
      return false;
    // 0 passes this test and means tightly packed, the same as leaving the member out.
    if (out.byteStride > 252 || out.byteStride % 4 != 0)
      return r.Fail("byteStride", "is not a multiple of 4 up to 252");
    return true;
  };
  const auto accessor = [](MemberReader& r, const nlohmann::json&, GltfAccessor& out) {
    std::string type;
    size_t componentType = 0;
    if (!r.Int("bufferView", out.bufferView, false) ||
        !r.Unsigned("byteOffset", out.byteOffset, false) || !r.Bool("normalized", out.normalized) ||
        !r.Unsigned("componentType", componentType, true) ||
        !r.Unsigned("count", out.count, true) || !r.String("type", type, true) ||
        !ReadSparse(r, out.sparse))
      return false;
    // Checked while still a size_t, so the cast below cannot change the value. The range also lets
    // through codes the game does not read; ComponentSize and IndexList refuse those when the
    // accessor is used.
    if (componentType < size_t(kByte) || componentType > size_t(kFloat) + 4)
      return r.Fail("componentType", "is not a glTF component type");
    out.componentType = static_cast<int>(componentType);
    if (type != "SCALAR" && type != "VEC2" && type != "VEC3" && type != "VEC4" && type != "MAT2" &&
        type != "MAT3" && type != "MAT4")
      return r.Fail("type", "is not a glTF accessor type");
    out.type = TypeCode(type);
    return true;
  };
  const auto mesh = [](MemberReader& r, const nlohmann::json& object, GltfMesh& out) {
    if (!r.String("name", out.name, false)) return false;
    const auto extras = object.find("extras");
    if (extras != object.end() && extras->is_object()) {
      const auto names = extras->find("targetNames");
      if (names != extras->end()) out.targetNames = &*names;
    }
    const auto primitives = object.find("primitives");
    // A mesh without primitives is accepted here. If it is the mesh being built, Build refuses it
    // for having no triangles.
    if (primitives == object.end()) return true;
    if (!primitives->is_array()) return r.Fail("primitives", "is not a list");
    for (size_t p = 0; p < primitives->size(); ++p) {
      const nlohmann::json& primitive = (*primitives)[p];
      if (!primitive.is_object()) return r.Fail("primitives", "holds something else than objects");
      MemberReader inner = r.Inner(primitive, "primitive " + std::to_string(p));
      out.primitives.emplace_back();
      if (!ReadPrimitive(inner, primitive, out.primitives.back())) return false;
    }
    return true;
  };
  const auto node = [](MemberReader& r, const nlohmann::json&, GltfNode& out) {
    return r.Int("mesh", out.mesh, false) && r.Ints("children", out.children) &&
           r.Numbers("matrix", out.matrix) && r.Numbers("translation", out.translation) &&
           r.Numbers("rotation", out.rotation) && r.Numbers("scale", out.scale);
  };
  // The chain stops at the first list that fails, which leaves that list's message in error.
  return ReadList(gltf, "buffers", "buffer", model.buffers, error, buffer) &&
         ReadList(gltf, "bufferViews", "buffer view", model.bufferViews, error, view) &&
         ReadList(gltf, "accessors", "accessor", model.accessors, error, accessor) &&
         ReadList(gltf, "meshes", "mesh", model.meshes, error, mesh) &&
         ReadList(gltf, "nodes", "node", model.nodes, error, node);
}

// Returns false on overflow, in which case sum holds the wrapped value, so the result must be
// tested before sum is used. MulSize works the same way.
bool AddSize(size_t a, size_t b, size_t& sum) {
  return !__builtin_add_overflow(a, b, &sum);
}
bool MulSize(size_t a, size_t b, size_t& product) {
  return !__builtin_mul_overflow(a, b, &product);
}

// Where an accessor's elements lie: a view, an offset into it, how many.
struct ElementRange {
  int view = -1;
  size_t offset = 0;
  size_t count = 0;
};

// Reads one accessor as floats, `width` of them an element. Every range is
// ours to check: each is checked against its view and buffer, in
// arithmetic that cannot wrap, before anything is allocated for it.
class AccessorReader {
 public:
  // Keeps a reference to the model, which must outlive the reader. The bytes of all buffers are
  // added up for CountFits; a sum that would wrap is set to the largest size_t instead.
  explicit AccessorReader(const GltfModel& model) : model_(model) {
    for (const GltfBuffer& buffer : model.buffers)
      if (!AddSize(dataBytes_, buffer.data.size(), dataBytes_))
        dataBytes_ = std::numeric_limits<size_t>::max();
  }

  // Floats, or the integer forms that mesh quantization allows (normalised or
  // not), turned into floats as glTF says.
  bool Floats(int index, int type, int width, const std::string& what, std::vector<float>& out,
              std::string& error) const {
    const GltfAccessor* accessor = Find(index, what, error);
    if (!accessor) return false;
    const size_t componentSize = ComponentSize(accessor->componentType);
    // Indices may be 32 bit integers but attributes may not: ComponentSize gives 0 for them, so
    // they end here with the same message as a wrong type.
    if (accessor->type != type || componentSize == 0) {
      error = what + ": expected " + std::to_string(width) + " numbers an element";
      return false;
    }
    const size_t n = static_cast<size_t>(width);
    // Without the gaps that a stride adds. Three 16 bit numbers make 6 bytes, even in a view whose
    // elements start 8 bytes apart.
    const size_t elementSize = componentSize * n;
    const unsigned char* data = nullptr;
    size_t stride = 0;
    // Both branches bound the count before the allocation below: Span by the size of the view,
    // CountFits by the data of the whole file.
    if (accessor->bufferView >= 0) {
      data = Span({accessor->bufferView, accessor->byteOffset, accessor->count}, elementSize,
                  stride, what, error);
      if (!data) return false;
    } else if (!CountFits(accessor->count, elementSize, what, error)) {
      return false;
    }
    // Turns one packed element into n floats. It is handed to Sparse as well, so changed elements
    // are converted in the same way as the base ones.
    const auto decode = [&](const unsigned char* at, float* to) {
      for (size_t k = 0; k < n; ++k)
        to[k] = Component(at + k * componentSize, accessor->componentType, accessor->normalized);
    };
    // Everything starts at zero, which is already the right answer for an accessor without a view.
    // Sparse changes come last because they replace base elements.
    out.assign(accessor->count * n, 0.0f);
    if (data)
      for (size_t i = 0; i < accessor->count; ++i) decode(data + i * stride, &out[i * n]);
    if (accessor->sparse.isSparse)
      return Sparse(*accessor, elementSize, decode, n, what, out, error);
    return true;
  }

  // Reads the list and then holds each index below vertexCount. MeshBuilder relies on this when it
  // adds its base to an index, and so does later code that looks up vertices without asking again.
  bool Indices(int index, size_t vertexCount, const std::string& what, std::vector<uint32_t>& out,
               std::string& error) const {
    const GltfAccessor* accessor = Find(index, what, error);
    if (!accessor) return false;
    if (accessor->type != kScalar || accessor->sparse.isSparse || accessor->bufferView < 0) {
      error = what + ": expected a plain list of vertex indices";
      return false;
    }
    if (!IndexList({accessor->bufferView, accessor->byteOffset, accessor->count},
                   accessor->componentType, what, out, error))
      return false;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] >= vertexCount) {
        error = what + "[" + std::to_string(i) + "]: vertex " + std::to_string(out[i]) +
                " does not exist (the primitive has " + std::to_string(vertexCount) + ")";
        return false;
      }
    }
    return true;
  }

 private:
  const GltfAccessor* Find(int index, const std::string& what, std::string& error) const {
    if (index < 0 || static_cast<size_t>(index) >= model_.accessors.size()) {
      error = what + ": accessor " + std::to_string(index) + " does not exist";
      return nullptr;
    }
    return &model_.accessors[static_cast<size_t>(index)];
  }

  // No accessor may describe more than the file's data holds: one without a
  // view (zeros, perhaps with sparse changes) stands beside views of the same
  // size, so a small file cannot ask for a large mesh.
  bool CountFits(size_t count, size_t elementSize, const std::string& what,
                 std::string& error) const {
    size_t bytes = 0;
    // For example, 1000 elements of 12 bytes need 12000 bytes and are refused in a file with 5000
    // bytes of buffers. A product that overflows is refused as well.
    if (MulSize(count, elementSize, bytes) && bytes <= dataBytes_) return true;
    error = what + ": " + std::to_string(count) + " elements are more than the file's " +
            std::to_string(dataBytes_) + " bytes of data hold";
    return false;
  }

  // The bytes of `range`, elements of `elementSize`, or null when they do not
  // fit in their view or the view in its buffer.
  const unsigned char* Span(const ElementRange& range, size_t elementSize, size_t& stride,
                            const std::string& what, std::string& error) const {
    if (range.view < 0 || static_cast<size_t>(range.view) >= model_.bufferViews.size()) {
      error = what + ": buffer view " + std::to_string(range.view) + " does not exist";
      return nullptr;
    }
    const GltfBufferView& view = model_.bufferViews[static_cast<size_t>(range.view)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model_.buffers.size()) {
      error = what + ": buffer " + std::to_string(view.buffer) + " does not exist";
      return nullptr;
    }
    const std::string_view data = model_.buffers[static_cast<size_t>(view.buffer)].data;
    // The length is compared first so that the subtraction cannot wrap. With 100 bytes of data and
    // a view of 40, the offset may be 60 at most.
    if (view.byteLength > data.size() || view.byteOffset > data.size() - view.byteLength) {
      error =
          what + ": buffer view " + std::to_string(range.view) + " runs past the end of its buffer";
      return nullptr;
    }
    stride = view.byteStride ? view.byteStride : elementSize;
    // Elements closer together than their own size would overlap.
    if (stride < elementSize) {
      error = what + ": a stride of " + std::to_string(stride) + " bytes is less than the " +
              std::to_string(elementSize) + " of an element";
      return nullptr;
    }
    // The last element needs only its own bytes, not a full stride. Three elements of 12 bytes, 16
    // apart, at offset 4 need 16 * 2 + 12 + 4 = 48 bytes. A count of 0 is let through first, as
    // count - 1 would wrap.
    size_t needed = 0;
    const bool fits =
        range.count == 0 ||
        (MulSize(stride, range.count - 1, needed) && AddSize(needed, elementSize, needed) &&
         AddSize(needed, range.offset, needed) && needed <= view.byteLength);
    if (!fits) {
      error = what + ": the data runs past the end of its buffer";
      return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(data.data()) + view.byteOffset + range.offset;
  }

  // Widens indices of 8, 16 or 32 bits to uint32_t. The values themselves are not checked: Indices
  // holds them against the vertex count, and Sparse against the accessor's count.
  bool IndexList(const ElementRange& range, int componentType, const std::string& what,
                 std::vector<uint32_t>& out, std::string& error) const {
    size_t size = 0;
    switch (componentType) {
      case kUnsignedByte:
        size = 1;
        break;
      case kUnsignedShort:
        size = 2;
        break;
      case kUnsignedInt:
        size = 4;
        break;
      default:
        error = what + ": vertex indices must be unsigned 8, 16 or 32 bit integers";
        return false;
    }
    size_t stride = 0;
    const unsigned char* at = Span(range, size, stride, what, error);
    if (!at) return false;
    // Span has already shown that this many elements lie in the view, so the file's size bounds
    // the allocation.
    out.resize(range.count);
    for (size_t i = 0; i < range.count; ++i, at += stride) {
      if (size == 1) {
        out[i] = *at;
      } else if (size == 2) {
        uint16_t v;
        // Copied rather than read through a cast pointer, because the offsets in the file need not
        // put the number on an aligned address.
        std::memcpy(&v, at, 2);
        out[i] = v;
      } else {
        std::memcpy(&out[i], at, 4);
      }
    }
    return true;
  }

  // Overwrites single elements of out, which Floats has already filled with the base values. The
  // places to change and their new values are two parallel lists: with indices 2, 7 and a width of
  // 3, the second value lands in out[21] to out[23]. If an index appears twice, the later value
  // stays.
  template <class Decode>
  bool Sparse(const GltfAccessor& accessor, size_t elementSize, Decode decode, size_t width,
              const std::string& what, std::vector<float>& out, std::string& error) const {
    const auto& sparse = accessor.sparse;
    // The signs are tested before the casts to size_t below, where -1 would become a huge number.
    // More changes than elements are refused too.
    if (sparse.count < 1 || static_cast<size_t>(sparse.count) > accessor.count ||
        sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) {
      error = what + ": a sparse list of " + std::to_string(sparse.count) +
              " changes does not fit an accessor of " + std::to_string(accessor.count);
      return false;
    }
    const size_t count = static_cast<size_t>(sparse.count);
    size_t stride = 0;
    const unsigned char* values =
        Span({sparse.values.bufferView, static_cast<size_t>(sparse.values.byteOffset), count},
             elementSize, stride, what + " (sparse values)", error);
    if (!values) return false;
    std::vector<uint32_t> targets;
    if (!IndexList(
            {sparse.indices.bufferView, static_cast<size_t>(sparse.indices.byteOffset), count},
            sparse.indices.componentType, what + " (sparse indices)", targets, error))
      return false;
    for (size_t i = 0; i < count; ++i) {
      // Tested before the write, since the index comes from the file and is used to address out.
      if (targets[i] >= accessor.count) {
        error = what + ": sparse element " + std::to_string(targets[i]) + " is outside its " +
                std::to_string(accessor.count);
        return false;
      }
      decode(values + i * elementSize, &out[targets[i] * width]);
    }
    return true;
  }

  // 0 means "not readable as an attribute", and Floats turns it into an error. Component depends
  // on that check: its default branch reads whatever is left as a float.
  static size_t ComponentSize(int componentType) {
    switch (componentType) {
      case kFloat:
        return 4;
      case kByte:
      case kUnsignedByte:
        return 1;
      case kShort:
      case kUnsignedShort:
        return 2;
      default:
        return 0;
    }
  }

  static float Component(const unsigned char* at, int componentType, bool normalized) {
    switch (componentType) {
      case kByte: {
        const auto v = static_cast<float>(static_cast<int8_t>(*at));
        // The signed range has one more step below zero than above: -128 / 127 is about -1.008, so
        // it is raised to -1. The 16 bit form does the same for -32768.
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
      }
      case kUnsignedByte:
        return normalized ? *at / 255.0f : *at;
      case kShort: {
        int16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
      }
      case kUnsignedShort: {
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

  const GltfModel& model_;
  size_t dataBytes_ = 0;
};

// A full matrix wins over separate translation, rotation and scale. A list of the wrong length
// counts as absent, so a node with nothing usable gives the identity.
Mat4 NodeMatrix(const GltfNode& node) {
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
  // glTF writes a rotation as x, y, z, w, while this constructor takes w first, hence the index 3
  // at the front.
  if (node.rotation.size() == 4)
    q = Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
             static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
  // Applied from right to left: scale, then rotation, then translation, the order glTF prescribes.
  return glm::translate(Mat4(1.0f), t) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), s);
}

// Where the first node showing `meshIndex` puts it, in glTF space; the
// identity when no node shows it.
Mat4 MeshPlacement(const GltfModel& model, int meshIndex) {
  // Nodes name their children but not their parents, so the links are turned round first. emplace
  // keeps the first parent when a child is listed twice.
  std::map<int, int> parentOf;
  for (size_t n = 0; n < model.nodes.size(); ++n)
    for (const int child : model.nodes[n].children) parentOf.emplace(child, static_cast<int>(n));
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    if (model.nodes[n].mesh != meshIndex) continue;
    Mat4 placement = NodeMatrix(model.nodes[n]);
    int at = static_cast<int>(n);
    // The walk up takes at most as many steps as there are nodes, so a file whose nodes are each
    // other's parents still ends.
    for (size_t guard = 0; guard < model.nodes.size(); ++guard) {
      const auto parent = parentOf.find(at);
      if (parent == parentOf.end() || parent->second < 0 ||
          static_cast<size_t>(parent->second) >= model.nodes.size())
        break;
      at = parent->second;
      // Each parent goes on the left: for node 2 under node 1 under node 0 the result is M0 * M1 *
      // M2.
      placement = NodeMatrix(model.nodes[static_cast<size_t>(at)]) * placement;
    }
    return placement;
  }
  return Mat4(1.0f);
}

// Gives exactly count names. Where the list is missing, too short or holds something other than a
// string, the name is made from the position, such as "Shape 2"; surplus names are ignored.
std::vector<std::string> TargetNames(const GltfMesh& mesh, size_t count) {
  std::vector<std::string> names;
  const nlohmann::json* listed = mesh.targetNames;
  for (size_t i = 0; i < count; ++i) {
    const bool named =
        listed && listed->is_array() && i < listed->size() && (*listed)[i].is_string();
    names.push_back(named ? (*listed)[i].get<std::string>() : "Shape " + std::to_string(i));
  }
  return names;
}

// Strips and fans as a plain triangle list, keeping each triangle's winding;
// the joins of a strip (triangles with a repeated vertex) are left out.
std::vector<uint32_t> TriangleList(const std::vector<uint32_t>& in, int mode) {
  // Fewer than three indices give an empty list. The result is made of whole triples, whatever the
  // input's length.
  std::vector<uint32_t> out;
  for (size_t i = 2; i < in.size(); ++i) {
    uint32_t a = in[i - 2], b = in[i - 1];
    const uint32_t c = in[i];
    if (mode == kModeTriangleFan) a = in[0];
    // Every second triangle of a strip runs the other way round. The strip 0 1 2 3 gives 0 1 2 and
    // then, with a and b swapped, 2 1 3. A fan over the same indices gives 0 1 2 and 0 2 3.
    if (mode == kModeTriangleStrip && i % 2 == 1) std::swap(a, b);
    if (a == b || b == c || a == c) continue;
    out.insert(out.end(), {a, b, c});
  }
  return out;
}

// Gathers the primitives of one glTF mesh into one Mesh. The vertex arrays and each shape's deltas
// grow in step, one entry a vertex, and missing data gets a placeholder until Build knows whether
// to keep that array. One builder serves one Build, because the byte count and several of the
// flags are not reset. The model and source must outlive it.
class MeshBuilder {
 public:
  MeshBuilder(const GltfModel& model, const GltfMesh& source, size_t maxBytes)
      : reader_(model), source_(source), maxBytes_(maxBytes) {}

  // Adds the primitives in glTF space, then places the whole mesh at once, and only then checks,
  // fills in and drops arrays. On success error ends up empty, because the last check assigns its
  // result to it.
  std::shared_ptr<Mesh> Build(const Mat4& placement, std::string& error) {
    mesh_ = std::make_shared<Mesh>();
    mesh_->name = source_.name;
    // Primitive 0 sets the number of morph targets for the whole mesh; AddPrimitive refuses a
    // primitive with a different number. The blend shapes must exist before the first primitive is
    // added, since AddTarget appends to them.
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
    // Placement comes before the finite check because the matrix can itself push a coordinate out
    // of a float's range.
    Place(placement);
    if (!AllFinite(error)) return nullptr;
    // If even one primitive came without normals, those of the whole mesh are computed anew, from
    // the placed positions. This replaces the placeholder normals along with the ones that were
    // read.
    if (!hasNormals_) mesh_->RecalculateNormals();
    if (!hasUvs_) mesh_->uvs.clear();
    // AddDrawList has filled this list for each primitive, but when none had a coarser list it
    // only repeats the full indices.
    if (!hasDrawList_) mesh_->drawIndices.clear();
    for (BlendShape& shape : mesh_->blendShapes)
      if (!hasTargetNormals_) shape.deltaNormals.clear();
    // Checked as the game will read it, whatever packing it came in.
    if (error = MeshGeometryProblem(*mesh_); !error.empty()) return nullptr;
    return mesh_;
  }

 private:
  // Reads and checks one primitive, then appends it to the mesh. Vertex numbers in a primitive
  // count from 0, so its indices are moved up by the vertices already there. A failure partway
  // leaves the mesh half extended, which is harmless only because Build then gives it up.
  bool AddPrimitive(size_t p, std::string& error) {
    const GltfPrimitive& primitive = source_.primitives[p];
    const std::string at = "mesh '" + source_.name + "' primitive " + std::to_string(p);
    if (primitive.mode != kModeTriangles && primitive.mode != kModeTriangleStrip &&
        primitive.mode != kModeTriangleFan) {
      error = at + ": only triangles, strips and fans are supported (mode " +
              std::to_string(primitive.mode) + ")";
      return false;
    }
    // Gives -1 for an attribute that is not there, which Optional takes as "leave it empty". A
    // negative index written in the file reads the same way.
    const auto attribute = [&](const char* name) {
      const auto found = primitive.attributes.find(name);
      return found == primitive.attributes.end() ? -1 : found->second;
    };
    if (attribute("POSITION") < 0) {
      error = at + ": missing the POSITION attribute";
      return false;
    }
    std::vector<float> positions, normals, uvs;
    if (!reader_.Floats(attribute("POSITION"), kVec3, 3, at + " POSITION", positions, error))
      return false;
    const size_t count = positions.size() / 3;
    // The positions give the vertex count, and the cost of all per-vertex arrays is charged here,
    // before the other attributes are read.
    if (!Afford(count, 0, at, error)) return false;
    if (!Optional(attribute("NORMAL"), kVec3, 3, count, at + " NORMAL", normals, error) ||
        !Optional(attribute("TEXCOORD_0"), kVec2, 2, count, at + " TEXCOORD_0", uvs, error))
      return false;
    hasNormals_ = hasNormals_ && !normals.empty();
    hasUvs_ = hasUvs_ || !uvs.empty();
    // Must work on the numbers as they come from the accessor, before Place moves the positions
    // and flips the coordinates.
    if (!uvs.empty() && !AddUvsFromPositions(primitive, positions, uvs, at, error)) return false;

    std::vector<uint32_t> indices;
    if (primitive.indices >= 0) {
      if (!reader_.Indices(primitive.indices, count, at + " indices", indices, error)) return false;
    } else {
      // The counter is 32 bits wide; it cannot wrap because Afford has already refused vertex
      // counts beyond that range.
      for (uint32_t i = 0; i < count; ++i) indices.push_back(i);
    }
    if (!Afford(0, indices.size(), at, error)) return false;
    if (primitive.mode != kModeTriangles) indices = TriangleList(indices, primitive.mode);
    // Can fail only for plain triangles, since TriangleList returns whole triples.
    if (indices.size() % 3 != 0) {
      error = at + ": " + std::to_string(indices.size()) + " indices is not whole triangles";
      return false;
    }
    if (primitive.targets.size() != targetCount_) {
      error = at + ": " + std::to_string(primitive.targets.size()) +
              " morph targets where primitive 0 has " + std::to_string(targetCount_);
      return false;
    }
    // Taken before the vertices are appended. If 100 vertices are already there, index 5 of this
    // primitive becomes 105.
    const size_t base = mesh_->positions.size();
    for (size_t i = 0; i < count; ++i) {
      mesh_->positions.emplace_back(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
      // Placeholders keep the arrays the same length as the positions. The normals are recomputed
      // later if any primitive lacks them; the zero coordinates stay if another primitive has real
      // ones.
      mesh_->normals.push_back(normals.empty()
                                   ? Vec3(0, 1, 0)
                                   : Vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]));
      mesh_->uvs.push_back(uvs.empty() ? Vec2(0) : Vec2(uvs[i * 2], uvs[i * 2 + 1]));
    }
    for (const uint32_t index : indices)
      mesh_->indices.push_back(static_cast<uint32_t>(base + index));
    if (!AddDrawList(primitive, count, base, indices, at, error)) return false;
    for (size_t t = 0; t < targetCount_; ++t)
      if (!AddTarget(primitive.targets[t], t, count, at, error)) return false;
    return true;
  }

  // Texture coordinates that are a plane's projection of the positions (a
  // body painted from above) are stored as what is left over after it: the
  // extras' "uvFromPosition" holds the projection, two rows of four numbers
  // applied to the accessor's own position numbers, and the grid "step" the
  // projection is rounded to. Nearly every stored number is then 0, and the
  // coordinates come back exactly as they were packed.
  bool AddUvsFromPositions(const GltfPrimitive& primitive, const std::vector<float>& positions,
                           std::vector<float>& uvs, const std::string& at, std::string& error) {
    if (!primitive.uvFromPosition) return true;
    const nlohmann::json& plane = *primitive.uvFromPosition;
    const auto number = [](const nlohmann::json& v, double& out) {
      if (!v.is_number()) return false;
      out = v.get<double>();
      return std::isfinite(out);
    };
    double rows[2][4];
    double step = 0;
    const auto rowsAt = plane.is_object() ? plane.find("rows") : plane.end();
    const auto stepAt = plane.is_object() ? plane.find("step") : plane.end();
    // Each test guards the one after it, down to the size of the list, so the rows are only looked
    // at once they are known to exist. Once read turns false, the loops below stop too.
    bool read = plane.is_object() && rowsAt != plane.end() && stepAt != plane.end() &&
                number(*stepAt, step) && step > 0 && rowsAt->is_array() && rowsAt->size() == 2;
    for (size_t r = 0; read && r < 2; ++r) {
      const nlohmann::json& row = (*rowsAt)[r];
      read = row.is_array() && row.size() == 4;
      for (size_t k = 0; read && k < 4; ++k) read = number(row[k], rows[r][k]);
    }
    if (!read) {
      error = at +
              ": uvFromPosition must be {\"rows\": two rows of four numbers, \"step\": "
              "a number above 0}";
      return false;
    }
    for (size_t i = 0; i < uvs.size() / 2; ++i)
      for (int r = 0; r < 2; ++r) {
        const double* w = rows[r];
        const double projected = w[0] * positions[i * 3] + w[1] * positions[i * 3 + 1] +
                                 w[2] * positions[i * 3 + 2] + w[3];
        // With a step of 0.25 and a projection of 0.6, 0.6 / 0.25 = 2.4 rounds to 2 and gives 0.5;
        // a stored remainder of 0.01 makes the coordinate 0.51. The work is done in double and
        // narrowed to float only at the end.
        const double uv = std::round(projected / step) * step + uvs[i * 2 + r];
        // Written as "not less than" so that a NaN, which fails every comparison, is refused as
        // well.
        if (!(std::fabs(uv) < 1e6)) {
          error = at + ": vertex " + std::to_string(i) +
                  " has texture coordinates far outside any picture (uvFromPosition)";
          return false;
        }
        uvs[i * 2 + r] = static_cast<float>(uv);
      }
    return true;
  }

  // A coarser list of the primitive's triangles for drawing alone, in the
  // primitive's mode; a primitive without one draws its full list.
  bool AddDrawList(const GltfPrimitive& primitive, size_t count, size_t base,
                   const std::vector<uint32_t>& full, const std::string& at, std::string& error) {
    std::vector<uint32_t> coarse;
    const bool listed = primitive.drawIndices >= 0;
    if (listed) {
      if (!reader_.Indices(primitive.drawIndices, count, at + " drawIndices", coarse, error))
        return false;
      if (!Afford(0, coarse.size(), at, error)) return false;
      if (primitive.mode != kModeTriangles) coarse = TriangleList(coarse, primitive.mode);
      // Drops indices left over after the last whole triangle: 10 become 9. Lists that came
      // through TriangleList are already whole.
      coarse.resize(coarse.size() / 3 * 3);
      hasDrawList_ = true;
    }
    // A primitive without its own list adds its full triangles, already unrolled from strip or
    // fan. Otherwise it would vanish from the drawn mesh as soon as another primitive had a
    // coarser list.
    for (const uint32_t index : listed ? coarse : full)
      mesh_->drawIndices.push_back(static_cast<uint32_t>(base + index));
    return true;
  }

  // What the finished mesh will hold for this primitive, added up before any
  // of it is read: the same small accessor may stand behind many primitives
  // and morph targets.
  bool Afford(size_t vertices, size_t indices, const std::string& at, std::string& error) {
    // Two Vec3 and a Vec2 for the vertex itself, and two more Vec3 for each morph target. With a
    // 12 byte Vec3 and an 8 byte Vec2, two targets make 32 + 48 = 80 bytes a vertex.
    const size_t perVertex = sizeof(Vec3) * 2 + sizeof(Vec2) + targetCount_ * sizeof(Vec3) * 2;
    size_t bytes = 0, indexBytes = 0;
    // The sums stop at the first overflow. bytes_ keeps growing over the primitives, so the limit
    // holds for the whole mesh. The last condition keeps vertex numbers within the uint32_t that
    // the index lists use.
    const bool fits = MulSize(vertices, perVertex, bytes) &&
                      MulSize(indices, sizeof(uint32_t), indexBytes) &&
                      AddSize(bytes, indexBytes, bytes) && AddSize(bytes, bytes_, bytes_) &&
                      bytes_ <= maxBytes_ &&
                      mesh_->positions.size() + vertices <= std::numeric_limits<uint32_t>::max();
    if (fits) return true;
    error = at + ": the mesh would take more than the " + std::to_string(maxBytes_ >> 20) +
            " MB of memory left to content";
    return false;
  }

  // Names the first bad vertex or blend shape. It runs after Place, so it sees the positions and
  // deltas as they will be stored.
  bool AllFinite(std::string& error) const {
    const auto finite = [](const Vec3& v) {
      return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    for (size_t i = 0; i < mesh_->positions.size(); ++i) {
      if (finite(mesh_->positions[i])) continue;
      error = "mesh '" + source_.name + "': vertex " + std::to_string(i) +
              " is not a finite point once its node places it";
      return false;
    }
    for (const BlendShape& shape : mesh_->blendShapes) {
      for (const Vec3& d : shape.deltaPositions) {
        if (finite(d)) continue;
        error = "mesh '" + source_.name + "': blend shape '" + shape.name +
                "' moves a vertex by a number that is not finite";
        return false;
      }
    }
    return true;
  }

  // A negative accessor is a success that leaves out empty, and callers read an empty list as "not
  // given". A list that is given must have one element for each vertex, because callers index it
  // by vertex number.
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

  // Appends one delta a vertex to shape t, zeros where the target leaves out POSITION or NORMAL,
  // so that the deltas stay lined up with the vertices across primitives.
  bool AddTarget(const std::map<std::string, int>& target, size_t t, size_t count,
                 const std::string& at, std::string& error) {
    const std::string what =
        at + " morph target " + std::to_string(t) + " ('" + mesh_->blendShapes[t].name + "')";
    const auto read = [&](const char* name, std::vector<float>& out) {
      const auto found = target.find(name);
      return found == target.end() ||
             Optional(found->second, kVec3, 3, count, what + " " + name, out, error);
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
    // The inverse transpose keeps normals at right angles to their surface under uneven scale.
    // Stretching X by 2 turns the normal (1, 1, 0) into the direction (0.5, 1, 0), where the plain
    // matrix would give (2, 1, 0).
    const glm::mat3 normalTurn = glm::transpose(glm::inverse(turn));
    const Vec3 mirror(-1, 1, 1);
    for (size_t i = 0; i < mesh_->positions.size(); ++i) {
      mesh_->positions[i] = mirror * Vec3(placement * Vec4(mesh_->positions[i], 1.0f));
      const Vec3 n = normalTurn * mesh_->normals[i];
      // A normal of length zero is left as it is, since normalising it would divide by zero.
      mesh_->normals[i] = mirror * (glm::length(n) > 0 ? glm::normalize(n) : n);
      // A coordinate of 0.25 from the top becomes 0.75 from the bottom.
      mesh_->uvs[i].y = 1.0f - mesh_->uvs[i].y;
    }
    for (BlendShape& shape : mesh_->blendShapes) {
      // Deltas are differences between points, so they take the 3 by 3 part only; the node's
      // translation would otherwise be added a second time. Normal deltas are not normalised, as
      // their length carries meaning.
      for (Vec3& d : shape.deltaPositions) d = mirror * (turn * d);
      for (Vec3& d : shape.deltaNormals) d = mirror * (normalTurn * d);
    }
  }

  AccessorReader reader_;
  const GltfMesh& source_;
  std::shared_ptr<Mesh> mesh_;
  size_t maxBytes_ = 0;
  // Running total that Afford compares with maxBytes_.
  size_t bytes_ = 0;
  size_t targetCount_ = 0;
  // True only while every primitive so far had normals. The three flags below work the other way:
  // one primitive or target that has the data is enough to set them.
  bool hasNormals_ = true;
  bool hasUvs_ = false;
  bool hasDrawList_ = false;
  bool hasTargetNormals_ = false;
};

// JSON nested deeper than this is refused before any parser walks it: the
// converters below recurse once a level.
constexpr int kMaxJsonDepth = 64;

// Puts the number together byte by byte, so neither the alignment of the address nor the byte
// order of the machine matters. The bytes are taken as unsigned so that values from 0x80 up are
// not sign-extended. The caller makes sure that four bytes are there.
uint32_t ReadLe32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The deepest nesting of lists and objects in JSON text, strings skipped.
int JsonDepth(std::string_view text) {
  // Uses a counter instead of recursion, so deep nesting costs no stack here. The text
  // {"a":[1,"]"]} gives 2, as the bracket inside the string is not counted. Whether the brackets
  // match is left to the parser.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the character after a backslash, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

struct GlbChunks {
  std::string_view json;
  std::string_view bin;
  bool hasBin = false;
};

// Cuts the file into views of its own bytes without copying, so the bytes must outlive the chunks.
// The first chunk has to be the JSON; a second one is taken as binary data only if its type says
// so, and anything after it is not read.
bool SplitGlb(std::string_view bytes, GlbChunks& chunks, std::string& error) {
  // 20 bytes are the 12 of the file header plus the 8 that open the first chunk, so the header
  // reads below stay inside the data.
  if (bytes.size() < 20 || bytes.substr(0, 4) != "glTF") {
    error = "not a readable glTF binary: no 'glTF' header";
    return false;
  }
  if (ReadLe32(bytes.data() + 4) != 2) {
    error = "not a readable glTF binary: only glTF 2.0 is read";
    return false;
  }
  // From here on the length in the header is the limit, not the size of the file: bytes beyond it
  // are ignored.
  const size_t length = ReadLe32(bytes.data() + 8);
  if (length < 20 || length > bytes.size()) {
    error = "not a readable glTF binary: its header gives a length of " + std::to_string(length) +
            " bytes for a file of " + std::to_string(bytes.size());
    return false;
  }
  size_t at = 12;
  // at never passes length, so the subtraction cannot wrap. Fewer than 8 bytes left cannot hold a
  // chunk header and end the loop without an error.
  for (int chunk = 0; chunk < 2 && length - at >= 8; ++chunk) {
    const size_t size = ReadLe32(bytes.data() + at);
    const uint32_t type = ReadLe32(bytes.data() + at + 4);
    at += 8;
    if (size > length - at) {
      error = "not a readable glTF binary: a chunk runs past the end of the file";
      return false;
    }
    const std::string_view body = bytes.substr(at, size);
    at += size;
    // Leaves json empty, which the check after the loop reports.
    if (chunk == 0 && type != 0x4E4F534Au) break;
    if (chunk == 0) chunks.json = body;
    if (chunk == 1 && type == 0x004E4942u) {
      chunks.bin = body;
      chunks.hasBin = true;
    }
  }
  if (chunks.json.empty()) {
    error = "not a readable glTF binary: no JSON chunk";
    return false;
  }
  return true;
}

// Runs the steps in an order they depend on: the depth is checked before the recursive parser
// runs, and views are unpacked before the model is read. The buffers, JSON and unpacked bytes live
// in this function; the finished mesh has its own copies of the numbers.
std::shared_ptr<Mesh> DecodeGeometry(std::string_view bytes, std::string& error, size_t maxBytes) {
  GlbChunks chunks;
  if (!SplitGlb(bytes, chunks, error)) return nullptr;
  if (JsonDepth(chunks.json) > kMaxJsonDepth) {
    error = "the file's JSON is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return nullptr;
  }
  // The last argument turns the parser's exceptions off: bad JSON gives a discarded value, which
  // the next line tests.
  nlohmann::json gltf = nlohmann::json::parse(chunks.json, nullptr, false);
  if (gltf.is_discarded() || !gltf.is_object()) {
    error = "not a readable glTF binary: its JSON chunk is not a JSON object";
    return nullptr;
  }
  // Views packed by the mesh codecs are unpacked here, so that every check
  // of the accessors below reads them as it reads any plain view.
  std::string unpacked;
  if (UsesMeshoptCompression(gltf)) {
    if (!ExpandCompressedViews(gltf, chunks.bin, unpacked, error)) return nullptr;
    // From here the buffers are views into unpacked, which must not change or go away before the
    // mesh is built.
    chunks.bin = unpacked;
    chunks.hasBin = true;
  }
  GltfModel model;
  if (!ReadModel(gltf, chunks.bin, chunks.hasBin, model, error)) {
    error = "not a readable glTF binary: " + error;
    return nullptr;
  }
  if (model.meshes.empty()) {
    error = "the file holds no mesh";
    return nullptr;
  }
  // Mesh 0 is the only one built. Further meshes have been parsed, so a malformed one still
  // refuses the file, but their accessors are not read.
  return MeshBuilder(model, model.meshes[0], maxBytes).Build(MeshPlacement(model, 0), error);
}

}  // namespace

std::shared_ptr<Mesh> DecodeGlbMesh(std::string_view bytes, std::string& error, size_t maxBytes) {
#if defined(__cpp_exceptions)
  // Turns exceptions from below, such as a failed allocation, into the same null and message that
  // other failures give. Built without exceptions, the function calls the decoder directly.
  try {
    return DecodeGeometry(bytes, error, maxBytes);
  } catch (const std::exception& e) {
    error = std::string("the mesh decoder gave up: ") + e.what();
    return nullptr;
  }
#else
  return DecodeGeometry(bytes, error, maxBytes);
#endif
}

}  // namespace suntan
