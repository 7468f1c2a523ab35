/*
 * Turns asset files into engine objects: JSON text into meshes, materials, sprites and baked
 * fonts, and encoded bytes into textures, clips and binary meshes. The small readers at the top
 * each check one kind of value and, on failure, leave a message naming the key or element and
 * return false, which the parsers pass up as a null pointer. InstallStandardLoaders ties it
 * together by registering a loader per asset type with the store, plus background decoders per
 * file extension. Both routes run the same decode functions, and memory is charged to the store's
 * budget once an asset has been built. Materials, sprites and fonts load their textures through
 * the store, so their parsers need it and can fail with a texture's error.
 */
#include "platform/content/asset_loaders.h"

#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/content/codec.h"
#include "platform/content/gltf_mesh.h"
#include "platform/content/json_file.h"
#include "platform/content/json_read.h"
#include "platform/content/stb_image_decode.h"

namespace suntan {

using json = nlohmann::json;

namespace {

// Lets the registry's value codecs read the plain values of asset files.
class ValueContext final : public ReadContext {
 public:
  // The registry is empty and shared by all contexts, so a codec that looks up a registered type
  // finds none here. Being a function-local static, it is built once, on first use.
  const TypeRegistry& registry() const override {
    static const TypeRegistry empty;
    return empty;
  }
  // Keeps the first message only, since later ones are often consequences of it. ReadPlain takes
  // an empty message as success.
  void Error(const std::string& message) override {
    if (error.empty()) error = message;
  }
  // The three overrides below refuse whatever needs a scene or a store behind it, so a codec that
  // tries one makes ReadPlain fail instead of yielding a half-read value.
  void ResolveLater(const std::string&, std::function<std::string(GameObject*)>) override {
    Error("object references have no meaning here");
  }
  std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override {
    Error("asset references have no meaning here");
    return nullptr;
  }
  GameObject* LoadTemplate(const std::string&) override {
    Error("templates have no meaning here");
    return nullptr;
  }

  std::string error;
};

// Runs the registry's codec for T on one value and puts the key before its complaint. The codec
// reports through the context rather than by a return value, so the context must be inspected
// after the read. On failure `out` may already have been touched; callers drop the whole asset
// then.
template <class T>
bool ReadPlain(const json& j, const char* key, T& out, std::string& error) {
  ValueContext context;
  Codec<T>::Read(out, j, context);
  if (context.error.empty()) return true;
  error = std::string(key) + ": " + context.error;
  return false;
}

// Refuses a non-object and any key outside `known`, so a misspelt optional key becomes an error
// instead of being silently ignored. Only the first unknown key is named, followed by the full
// list of accepted ones. The parsers call this first, because their key lookups rely on `j` being
// an object.
bool CheckKeys(const json& j, std::initializer_list<const char*> known, const char* what,
               std::string& error) {
  if (!j.is_object()) {
    error = std::string("a ") + what + " file holds an object, not " + JsonTypeName(j);
    return false;
  }
  const std::vector<std::string> unknown = UnknownKeys(j, known);
  if (unknown.empty()) return true;
  error = "unknown key \"" + unknown.front() + "\" (a " + what + " has " +
          JoinNames({known.begin(), known.end()}) + ")";
  return false;
}

// Reads a flat list whose length must divide evenly by `groupSize`; with groups of 3, six numbers
// pass and seven do not. An empty list passes too, so callers that need a certain count check it
// themselves.
bool ReadFloats(const json& j, const std::string& key, size_t groupSize, std::vector<float>& out,
                std::string& error) {
  if (!j.is_array()) {
    error = key + ": expected a list of numbers, got " + JsonTypeName(j);
    return false;
  }
  if (j.size() % groupSize != 0) {
    error = key + ": " + std::to_string(j.size()) + " numbers is not a multiple of " +
            std::to_string(groupSize);
    return false;
  }
  // ReadNumbers writes straight into the buffer, so it has to be full size beforehand.
  out.resize(j.size());
  size_t failedAt = 0;
  if (ReadNumbers(j, out.data(), failedAt)) return true;
  const json& item = j[failedAt];
  const std::string at = key + "[" + std::to_string(failedAt) + "]";
  // ReadNumbers reports only the position of the failure. Looking at the element again tells a
  // wrong type from a number that does not fit a float.
  if (!item.is_number())
    error = at + ": expected a number, got " + JsonTypeName(item);
  else
    error = at + ": number " + item.dump() + " is out of range";
  return false;
}

// Packs a flat list into vectors, taking the group size from V: six floats become two Vec3, or
// three Vec2. V must consist of nothing but floats for the division to give its component count. A
// remainder would be dropped, which is why ReadFloats checks the multiple first.
template <class V>
std::vector<V> Group(const std::vector<float>& flat) {
  constexpr size_t n = sizeof(V) / sizeof(float);
  std::vector<V> out(flat.size() / n);
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t k = 0; k < n; ++k) out[i][static_cast<int>(k)] = flat[i * n + k];
  return out;
}

// Reads an attribute that runs parallel to the positions, so it needs exactly one vector per
// vertex. For a mesh of 4 vertices the list must hold 12 numbers; 9 gives "3 vectors for 4
// vertices".
bool ReadVec3s(const json& j, const std::string& key, size_t expectedCount, std::vector<Vec3>& out,
               std::string& error) {
  std::vector<float> flat;
  if (!ReadFloats(j, key, 3, flat, error)) return false;
  if (flat.size() / 3 != expectedCount) {
    error = key + ": " + std::to_string(flat.size() / 3) + " vectors for " +
            std::to_string(expectedCount) + " vertices";
    return false;
  }
  out = Group<Vec3>(flat);
  return true;
}

// Needs the vertex count, so positions must be read before it. Every index it accepts lies in 0 to
// vertexCount - 1: in a mesh of 3 vertices, index 3 is refused.
bool ReadTriangles(const json& j, size_t vertexCount, std::vector<uint32_t>& out,
                   std::string& error) {
  if (!j.is_array() || j.size() % 3 != 0) {
    error = "triangles: expected a list of vertex indices, three per triangle";
    return false;
  }
  out.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = "triangles[" + std::to_string(i) + "]";
    // A float such as 1.0 is refused here even though its value is whole, because nlohmann's test
    // goes by how the number was written.
    if (!j[i].is_number_integer()) {
      error = at + ": expected a vertex index, got " + JsonTypeName(j[i]);
      return false;
    }
    const std::optional<int64_t> index = WholeNumber(j[i]);
    if (!index || *index < 0 || static_cast<size_t>(*index) >= vertexCount) {
      error = at + ": vertex " + j[i].dump() + " does not exist (the mesh has " +
              std::to_string(vertexCount) + ")";
      return false;
    }
    out[i] = static_cast<uint32_t>(*index);
  }
  return true;
}

// Fills one shape whose deltas match the mesh's vertices one for one. The name and position deltas
// are required; without normal deltas that list simply stays empty. The `at` prefix, such as
// blendShapes[2], goes before each message so the author can find the shape.
bool ReadBlendShape(const json& j, size_t index, size_t vertexCount, BlendShape& shape,
                    std::string& error) {
  const std::string at = "blendShapes[" + std::to_string(index) + "]";
  if (!CheckKeys(j, {"name", "deltaPositions", "deltaNormals"}, "blend shape", error)) {
    error = at + ": " + error;
    return false;
  }
  // The order of the tests matters: indexing a const json object with a missing key is undefined
  // in nlohmann, so contains() has to come first, here and in the other parsers.
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
    error = at + ": a blend shape needs a \"name\"";
    return false;
  }
  shape.name = j["name"].get<std::string>();
  if (!j.contains("deltaPositions")) {
    error = at + ": a blend shape needs \"deltaPositions\"";
    return false;
  }
  if (!ReadVec3s(j["deltaPositions"], at + ".deltaPositions", vertexCount, shape.deltaPositions,
                 error))
    return false;
  if (j.contains("deltaNormals") &&
      !ReadVec3s(j["deltaNormals"], at + ".deltaNormals", vertexCount, shape.deltaNormals, error))
    return false;
  return true;
}

// Recognises a font by its first four bytes rather than by its extension, so the font loader can
// explain the mistake instead of reporting broken JSON.
bool IsFontFile(std::string_view bytes) {
  if (bytes.size() < 12) return false;
  const std::string_view tag = bytes.substr(0, 4);
  // The explicit length is needed because the first tag starts with a zero byte; a plain C string
  // would end there and compare as empty.
  return tag == std::string_view("\x00\x01\x00\x00", 4) || tag == "true" || tag == "OTTO" ||
         tag == "ttcf";
}

// Upper limits on list lengths, checked before the glyph and kerning arrays are sized from the
// file.
constexpr size_t kMaxGlyphs = 65536;
constexpr size_t kMaxKerningPairs = 1 << 20;
// The last code point Unicode defines.
constexpr uint32_t kMaxCodepoint = 0x10FFFF;

// A number within `reach` of zero, or an error naming where it stands.
bool ReadBounded(const json& j, const std::string& at, const double reach, double& out,
                 std::string& error) {
  const std::optional<float> value = FiniteFloat(j);
  if (!value || std::fabs(*value) > reach) {
    error = at + ": expected a number within " + std::to_string(static_cast<int>(reach)) +
            " of 0, got " + (j.is_number() ? j.dump() : JsonTypeName(j));
    return false;
  }
  out = *value;
  return true;
}

// Reads an integer in the closed range low to high; both ends are accepted. `out` is written only
// on success.
bool ReadWhole(const json& j, const std::string& at, const int64_t low, const int64_t high,
               int64_t& out, std::string& error) {
  const std::optional<int64_t> value = WholeNumber(j);
  if (!value || *value < low || *value > high) {
    error = at + ": expected a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", got " + (j.is_number() ? j.dump() : JsonTypeName(j));
    return false;
  }
  out = *value;
  return true;
}

// Reads one glyph row of eight values. The font's atlas size must already be set, because the box
// limits come from it. `glyph` is assigned only after everything has passed.
bool ReadGlyph(const json& j, const std::string& at, const Font& font, const double reach,
               BakedGlyph& glyph, std::string& error) {
  if (!j.is_array() || j.size() != 8) {
    error = at + ": expected [codepoint, advance, left, top, width, height, x, y]";
    return false;
  }
  int64_t number[8] = {};
  double advance = 0;
  if (!ReadWhole(j[0], at + "[0]", 0, kMaxCodepoint, number[0], error) ||
      !ReadBounded(j[1], at + "[1]", reach, advance, error))
    return false;
  // Inclusive bounds for elements 2 to 7. The first two rows are placeholders that keep the
  // indices aligned, as the codepoint and advance are read above by their own rules. Offsets may
  // be negative, while sizes start at 0, so a glyph with no picture, such as a space, is allowed.
  const int64_t limits[8][2] = {{0, 0},
                                {0, 0},
                                {static_cast<int64_t>(-reach), static_cast<int64_t>(reach)},
                                {static_cast<int64_t>(-reach), static_cast<int64_t>(reach)},
                                {0, font.atlasWidth},
                                {0, font.atlasHeight},
                                {0, font.atlasWidth},
                                {0, font.atlasHeight}};
  for (size_t i = 2; i < 8; ++i)
    if (!ReadWhole(j[i], at + "[" + std::to_string(i) + "]", limits[i][0], limits[i][1], number[i],
                   error))
      return false;
  // Each value being in range is not enough: in an atlas 256 wide, x = 250 and width = 10 both
  // pass alone but end at 260. The sums are made in 64 bits, before the values are narrowed to
  // int.
  if (number[6] + number[4] > font.atlasWidth || number[7] + number[5] > font.atlasHeight) {
    error = at + ": the glyph's box runs out of the " + std::to_string(font.atlasWidth) + " x " +
            std::to_string(font.atlasHeight) + " atlas";
    return false;
  }
  glyph = {static_cast<uint32_t>(number[0]), static_cast<float>(advance),
           static_cast<int>(number[2]),      static_cast<int>(number[3]),
           static_cast<int>(number[4]),      static_cast<int>(number[5]),
           static_cast<int>(number[6]),      static_cast<int>(number[7])};
  return true;
}

// Leaves the glyphs strictly ascending by code point, which rules out duplicates as well. An empty
// list is refused, unlike with kerning.
bool ReadGlyphs(const json& j, Font& font, const double reach, std::string& error) {
  if (!j.is_array() || j.empty() || j.size() > kMaxGlyphs) {
    error = "glyphs: expected a list of 1 to " + std::to_string(kMaxGlyphs) + " glyphs";
    return false;
  }
  font.glyphs.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = "glyphs[" + std::to_string(i) + "]";
    if (!ReadGlyph(j[i], at, font, reach, font.glyphs[i], error)) return false;
    // Comparing with the previous glyph alone is enough, since each earlier one has passed the
    // same test: 65, 66, 70 is fine, while 65, 66, 66 stops at glyphs[2].
    if (i > 0 && font.glyphs[i].codepoint <= font.glyphs[i - 1].codepoint) {
      error = at + ": glyphs go by code point, each once, ascending";
      return false;
    }
  }
  return true;
}

// Kerning may be empty, but the pairs present must be strictly ascending, with the amount bounded
// by the same reach as the glyph offsets.
bool ReadKerning(const json& j, Font& font, const double reach, std::string& error) {
  if (!j.is_array() || j.size() > kMaxKerningPairs) {
    error = "kerning: expected a list of at most " + std::to_string(kMaxKerningPairs) + " pairs";
    return false;
  }
  font.kerning.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = "kerning[" + std::to_string(i) + "]";
    if (!j[i].is_array() || j[i].size() != 3) {
      error = at + ": expected [first, second, amount]";
      return false;
    }
    int64_t first = 0, second = 0;
    double amount = 0;
    if (!ReadWhole(j[i][0], at + "[0]", 0, kMaxCodepoint, first, error) ||
        !ReadWhole(j[i][1], at + "[1]", 0, kMaxCodepoint, second, error) ||
        !ReadBounded(j[i][2], at + "[2]", reach, amount, error))
      return false;
    KerningPair& pair = font.kerning[i];
    pair = {static_cast<uint32_t>(first), static_cast<uint32_t>(second),
            static_cast<float>(amount)};
    // std::pair compares the first members and looks at the second only on a tie, so (65, 86),
    // (65, 87), (66, 10) is in order and a repeated (65, 86) is not.
    if (i > 0 && std::pair(pair.first, pair.second) <=
                     std::pair(font.kerning[i - 1].first, font.kerning[i - 1].second)) {
      error = at + ": pairs go by (first, second), each once, ascending";
      return false;
    }
  }
  return true;
}

// The atlas picture's red channel, the top row first again.
void TakeCoverage(const Texture& atlas, Font& font) {
  // DecodeTexture stored the picture bottom row first, so row y is taken from height - 1 - y to
  // undo that. The factor 4 steps over whole RGBA pixels and lands on the first byte of each.
  // ReadGlyphs relies on the sizes set here.
  font.atlasWidth = atlas.width();
  font.atlasHeight = atlas.height();
  font.atlas.resize(static_cast<size_t>(atlas.width()) * atlas.height());
  for (int y = 0; y < atlas.height(); ++y)
    for (int x = 0; x < atlas.width(); ++x)
      font.atlas[static_cast<size_t>(y) * atlas.width() + x] =
          atlas.data()[(static_cast<size_t>(atlas.height() - 1 - y) * atlas.width() + x) * 4];
}

// Compares without regard to case in the path, but `extension` itself must be given in lower case
// with its dot, as in ".glb".
bool HasExtension(const std::filesystem::path& path, std::string_view extension) {
  std::string ext = path.extension().string();
  // The cast to unsigned char is required: std::tolower is undefined for the negative values a
  // plain char can hold in a non-ASCII name.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == extension;
}

// JSON asset files: malformed text reports its line and column.
std::optional<json> ReadAssetJson(const ContentFile& file, std::string& error) {
  LoadError problem;
  std::optional<json> j = ReadJsonFile(file.path, file.relative, problem);
  if (!j) {
    // A line of 0 means the problem has no place in the text, so the message then stands alone.
    error = problem.line > 0 ? "line " + std::to_string(problem.line) + ", column " +
                                   std::to_string(problem.column) + ": " + problem.message
                             : problem.message;
  }
  return j;
}

}  // namespace

std::shared_ptr<Texture> DecodeTexture(std::string_view bytes, std::string& error,
                                       size_t maxBytes) {
  DecodedImage image;
  if (!DecodeImageRgba(bytes, image, error, maxBytes)) return nullptr;
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> rows(image.rgba.size());
  // Copies whole rows in reverse: for a picture 3 rows high, row 0 receives source row 2, row 1
  // stays, and row 2 receives source row 0.
  for (int y = 0; y < image.height; ++y) {
    const size_t from = static_cast<size_t>(image.height - 1 - y) * rowBytes;
    std::memcpy(&rows[static_cast<size_t>(y) * rowBytes], &image.rgba[from], rowBytes);
  }
  return std::make_shared<Texture>(image.width, image.height, std::move(rows));
}

// Positions come first because their count is the measure for all that follows: triangle indices,
// normals, texture coordinates and blend shapes are checked against it. Any failure drops the
// partly built mesh.
std::shared_ptr<Mesh> ParseMesh(const json& j, std::string& error) {
  if (!CheckKeys(j, {"name", "positions", "normals", "uvs", "triangles", "blendShapes"}, "mesh",
                 error))
    return nullptr;
  auto mesh = std::make_shared<Mesh>();
  if (j.contains("name") && !ReadPlain(j["name"], "name", mesh->name, error)) return nullptr;
  if (!j.contains("positions") || !j.contains("triangles")) {
    error = "a mesh needs \"positions\" and \"triangles\"";
    return nullptr;
  }
  std::vector<float> flat;
  if (!ReadFloats(j["positions"], "positions", 3, flat, error)) return nullptr;
  mesh->positions = Group<Vec3>(flat);
  const size_t vertexCount = mesh->positions.size();
  if (!ReadTriangles(j["triangles"], vertexCount, mesh->indices, error)) return nullptr;
  if (j.contains("normals")) {
    if (!ReadVec3s(j["normals"], "normals", vertexCount, mesh->normals, error)) return nullptr;
  } else {
    // Must follow the reading of positions and triangles, from which the normals are worked out.
    mesh->RecalculateNormals();
  }
  if (j.contains("uvs")) {
    // `flat` is reused from the positions, which is fine because those were already copied into
    // the mesh and ReadFloats resizes it.
    if (!ReadFloats(j["uvs"], "uvs", 2, flat, error)) return nullptr;
    if (flat.size() / 2 != vertexCount) {
      error = "uvs: " + std::to_string(flat.size() / 2) + " coordinates for " +
              std::to_string(vertexCount) + " vertices";
      return nullptr;
    }
    mesh->uvs = Group<Vec2>(flat);
  }
  if (j.contains("blendShapes")) {
    const json& shapes = j["blendShapes"];
    if (!shapes.is_array()) {
      error = "blendShapes: expected a list, got " + JsonTypeName(shapes);
      return nullptr;
    }
    mesh->blendShapes.resize(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
      if (!ReadBlendShape(shapes[i], i, vertexCount, mesh->blendShapes[i], error)) return nullptr;
  }
  // A last check of the finished mesh as a whole, after each list has passed its own. Its result
  // goes straight into `error`, where empty means no problem.
  if (error = MeshGeometryProblem(*mesh); !error.empty()) return nullptr;
  return mesh;
}

// All keys are optional; an empty object gives a material with its default values and opaque
// blending. The file's boolean "transparent" is turned into a blend mode here.
std::shared_ptr<Material> ParseMaterial(const json& j, AssetStore& store, std::string& error) {
  if (!CheckKeys(j, {"name", "color", "texture", "transparent", "unlit"}, "material", error))
    return nullptr;
  auto material = std::make_shared<Material>();
  bool transparent = false;
  if (j.contains("name") && !ReadPlain(j["name"], "name", material->name, error)) return nullptr;
  if (j.contains("color") && !ReadPlain(j["color"], "color", material->color, error))
    return nullptr;
  if (j.contains("transparent") && !ReadPlain(j["transparent"], "transparent", transparent, error))
    return nullptr;
  if (j.contains("unlit") && !ReadPlain(j["unlit"], "unlit", material->unlit, error))
    return nullptr;
  material->blend = transparent ? BlendMode::Transparent : BlendMode::Opaque;
  // An explicit null counts the same as leaving the texture out. Any other non-string is an error.
  if (j.contains("texture") && !j["texture"].is_null()) {
    if (!j["texture"].is_string()) {
      error = "texture: expected an asset path (string), got " + JsonTypeName(j["texture"]);
      return nullptr;
    }
    // The store's message goes into its own string so that "texture: " can be put before it,
    // showing that the failure lies in the referenced file.
    std::string problem;
    material->mainTexture = store.Load<Texture>(j["texture"].get<std::string>(), problem);
    if (!material->mainTexture) {
      error = "texture: " + problem;
      return nullptr;
    }
  }
  return material;
}

// Loads the texture before looking at the rect, because the rect is checked and turned over using
// the texture's size.
std::shared_ptr<Sprite> ParseSprite(const json& j, AssetStore& store, std::string& error) {
  if (!CheckKeys(j, {"name", "texture", "rect", "pivot"}, "sprite", error)) return nullptr;
  if (!j.contains("texture") || !j["texture"].is_string()) {
    error = "a sprite needs a \"texture\" path";
    return nullptr;
  }
  std::string problem;
  auto texture = store.Load<Texture>(j["texture"].get<std::string>(), problem);
  if (!texture) {
    error = "texture: " + problem;
    return nullptr;
  }
  // Starts as a sprite over the whole texture, which is what remains when the file gives no rect.
  auto sprite = std::make_shared<Sprite>(Sprite::Whole(texture));
  if (j.contains("name") && !ReadPlain(j["name"], "name", sprite->name, error)) return nullptr;
  if (j.contains("pivot") && !ReadPlain(j["pivot"], "pivot", sprite->pivot, error)) return nullptr;
  if (j.contains("rect")) {
    std::vector<float> r;
    if (!ReadFloats(j["rect"], "rect", 4, r, error)) return nullptr;
    // ReadFloats lets through any multiple of four, including none, so the size test must come
    // first to guard the indexing after it. The rect must have a positive size and may touch the
    // texture's edges but not cross them.
    if (r.size() != 4 || r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0 ||
        r[0] + r[2] > texture->width() || r[1] + r[3] > texture->height()) {
      error = "rect: expected [x, y, width, height] inside the " +
              std::to_string(texture->width()) + " x " + std::to_string(texture->height()) +
              " texture";
      return nullptr;
    }
    // Authors measure from the top edge; the texture counts rows from the bottom.
    sprite->rect = {r[0], static_cast<float>(texture->height()) - r[1] - r[3], r[2], r[3]};
    sprite->wholeTexture = false;
  }
  return sprite;
}

// The order of steps carries dependencies: the pixel size sets the reach used for all other
// measures, and the atlas must be loaded before the glyphs, whose boxes are checked against it.
std::shared_ptr<Font> ParseFont(const json& j, AssetStore& store, std::string& error) {
  if (!CheckKeys(
          j, {"name", "atlas", "pixelSize", "ascent", "descent", "lineGap", "glyphs", "kerning"},
          "font", error))
    return nullptr;
  for (const char* key : {"atlas", "pixelSize", "ascent", "descent", "glyphs"}) {
    if (!j.contains(key)) {
      error = std::string("a font needs \"") + key + "\"";
      return nullptr;
    }
  }
  auto font = std::make_shared<Font>();
  if (j.contains("name") && !ReadPlain(j["name"], "name", font->name, error)) return nullptr;
  double pixelSize = 0;
  if (!ReadBounded(j["pixelSize"], "pixelSize", 512, pixelSize, error)) return nullptr;
  // ReadBounded limits only the distance from zero, so negative sizes and those below 1 still have
  // to be refused here.
  if (pixelSize < 1) {
    error = "pixelSize: expected the baked size in pixels, 1 to 512";
    return nullptr;
  }
  font->pixelSize = static_cast<float>(pixelSize);
  // Metrics may reach four times the baked size either way; at a pixel size of 80 that is -320 to
  // 320.
  const double reach = 4 * pixelSize;
  double ascent = 0, descent = 0, lineGap = 0;
  if (!ReadBounded(j["ascent"], "ascent", reach, ascent, error) ||
      !ReadBounded(j["descent"], "descent", reach, descent, error) ||
      (j.contains("lineGap") && !ReadBounded(j["lineGap"], "lineGap", reach, lineGap, error)))
    return nullptr;
  font->ascent = static_cast<float>(ascent);
  font->descent = static_cast<float>(descent);
  font->lineGap = static_cast<float>(lineGap);
  if (!j["atlas"].is_string()) {
    error = "atlas: expected the atlas picture's path, got " + JsonTypeName(j["atlas"]);
    return nullptr;
  }
  std::string problem;
  const auto atlas = store.Load<Texture>(j["atlas"].get<std::string>(), problem);
  if (!atlas) {
    error = "atlas: " + problem;
    return nullptr;
  }
  TakeCoverage(*atlas, *font);
  if (!ReadGlyphs(j["glyphs"], *font, reach, error)) return nullptr;
  if (j.contains("kerning") && !ReadKerning(j["kerning"], *font, reach, error)) return nullptr;
  return font;
}

// What a decoded asset holds in memory, charged to the store's budget.
size_t MemoryOf(const AudioClip& clip) {
  return clip.samples.size() * sizeof(int16_t);
}
// Four bytes per RGBA pixel: 1024 x 512 comes to 2,097,152 bytes. The sizes are widened before
// multiplying so that a large picture cannot overflow int.
size_t MemoryOf(const Texture& texture) {
  return size_t(texture.width()) * size_t(texture.height()) * 4;
}
// Counts the vertex attributes, the indices and both delta lists of every blend shape, by the
// elements in use rather than by reserved capacity.
size_t MemoryOf(const Mesh& mesh) {
  size_t bytes = mesh.positions.size() * sizeof(Vec3) + mesh.normals.size() * sizeof(Vec3) +
                 mesh.uvs.size() * sizeof(Vec2) + mesh.indices.size() * sizeof(uint32_t);
  for (const BlendShape& shape : mesh.blendShapes)
    bytes += (shape.deltaPositions.size() + shape.deltaNormals.size()) * sizeof(Vec3);
  return bytes;
}

// Reads the file, decodes it within what is left of the budget, and charges
// what the asset took.
template <class T, class Decode>
std::shared_ptr<T> LoadWithin(AssetStore& store, const ContentFile& file, std::string& error,
                              Decode decode) {
  // Uses a result the background decoder has already produced, if there is one. The cast back from
  // void holds because the request names typeid(T).
  std::shared_ptr<T> asset = std::static_pointer_cast<T>(store.TakePrefetched(typeid(T), file));
  // One that does not fit is decoded again here, for the message a load
  // within this budget gives.
  if (asset && MemoryOf(*asset) > store.budget_left()) asset.reset();
  if (!asset) {
    std::string bytes;
    if (!ReadFileBytes(file.path, bytes, error)) return nullptr;
    // `decode` gets no error argument: the callers' lambdas capture the same `error` by reference,
    // so its message reaches the caller when null comes back.
    asset = decode(bytes, store.budget_left());
  }
  // Charging comes last, when the real size is known. If the store refuses, the asset is dropped
  // and the store's message is returned.
  if (asset && !store.Charge(MemoryOf(*asset), error)) return nullptr;
  return asset;
}

// Overloads that let the templates name any of the three types, as a texture takes its name
// through a setter and the others through a field.
void NameAsset(Texture& texture, const std::string& name) {
  texture.set_name(name);
}
void NameAsset(Mesh& mesh, const std::string& name) {
  mesh.name = name;
}
void NameAsset(AudioClip& clip, const std::string& name) {
  clip.name = name;
}

// What was built from the asset before it was filled in is built again from
// what came (the ray-cast tree and surface map of a body that stood in as its
// lower-detail copy).
void AfterFill(Mesh& mesh) {
  mesh.derived.Renew(mesh.positions.size(), mesh.indices.size());
}
// Textures and clips need nothing after being filled; these exist so that the shared template
// compiles for them.
void AfterFill(Texture&) {}
void AfterFill(AudioClip&) {}

template <class T, class Decode>
void SetBackgroundDecoder(AssetStore& store, std::string extension, Decode decode,
                          std::function<std::shared_ptr<T>()> makeEmpty) {
  AssetPrefetch::Decoder decoder{
      std::move(extension), typeid(T),
      [decode](std::string_view bytes, size_t maxBytes, size_t& took,
               std::string& error) -> std::shared_ptr<void> {
        std::shared_ptr<T> asset = decode(bytes, error, maxBytes);
        // The size is reported only on success; on failure `took` is left as the caller set it.
        if (asset) took = MemoryOf(*asset);
        return asset;
      },
      [makeEmpty](const std::string& name) -> std::shared_ptr<void> {
        std::shared_ptr<T> empty = makeEmpty();
        NameAsset(*empty, name);
        return empty;
      },
      [](void* into, std::shared_ptr<void> decoded, const std::string& name) {
        T& asset = *static_cast<T*>(into);
        asset = std::move(*std::static_pointer_cast<T>(decoded));
        NameAsset(asset, name);
        AfterFill(asset);
      }};
  store.SetBackgroundDecoder(std::move(decoder));
}

// Registers decoders by extension for background work and loaders by type for direct loads. A type
// with several formats sorts them out inside its own loader.
void InstallStandardLoaders(AssetStore& store) {
  for (const char* extension : {".ogg", ".wav"})
    SetBackgroundDecoder<AudioClip>(store, extension, DecodeAudioClip,
                                    [] { return std::make_shared<AudioClip>(); });
  SetBackgroundDecoder<Texture>(store, ".png", DecodeTexture,
                                [] { return std::make_shared<Texture>(1, 1); });
  // One vertex with a texture coordinate and no triangle: nothing to draw or
  // hit, and what the content checks ask of a painted mesh.
  SetBackgroundDecoder<Mesh>(store, ".glb", DecodeGlbMesh, [] {
    // The three lists have one entry each, keeping the rule that normals and texture coordinates
    // match the positions in number.
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {Vec3(0)};
    mesh->normals = {Vec3(0, 1, 0)};
    mesh->uvs = {Vec2(0)};
    return mesh;
  });
  store.SetLoader<AudioClip>("clip", [](AssetStore& self, const ContentFile& file,
                                        std::string& error) {
    auto clip = LoadWithin<AudioClip>(self, file, error, [&](std::string_view bytes, size_t left) {
      return DecodeAudioClip(bytes, error, left);
    });
    if (clip) clip->name = file.relative;
    return clip;
  });
  store.SetLoader<Texture>("texture", [](AssetStore& self, const ContentFile& file,
                                         std::string& error) {
    auto texture = LoadWithin<Texture>(self, file, error, [&](std::string_view bytes, size_t left) {
      return DecodeTexture(bytes, error, left);
    });
    if (texture) texture->set_name(file.relative);
    return texture;
  });
  store.SetLoader<Mesh>("mesh", [](AssetStore& self, const ContentFile& file, std::string& error) {
    std::shared_ptr<Mesh> mesh;
    // A .glb goes through LoadWithin, which charges the budget itself; anything else is read as
    // JSON and charged here after parsing. Each path must charge exactly once.
    if (HasExtension(file.path, ".glb")) {
      mesh = LoadWithin<Mesh>(self, file, error, [&](std::string_view bytes, size_t left) {
        return DecodeGlbMesh(bytes, error, left);
      });
      if (mesh) mesh->name = file.relative;
    } else {
      const std::optional<json> j = ReadAssetJson(file, error);
      mesh = j ? ParseMesh(*j, error) : nullptr;
      if (mesh && !self.Charge(MemoryOf(*mesh), error)) mesh.reset();
    }
    // Only matters for JSON meshes, which may carry a name of their own; a .glb has already been
    // named after its file.
    if (mesh && mesh->name.empty()) mesh->name = file.relative;
    return mesh;
  });
  store.SetLoader<Material>("material",
                            [](AssetStore& self, const ContentFile& file, std::string& error) {
                              const std::optional<json> j = ReadAssetJson(file, error);
                              // Nothing is charged for the material itself; its texture is loaded
                              // through the store.
                              auto material = j ? ParseMaterial(*j, self, error) : nullptr;
                              if (material && material->name.empty())
                                material->name = file.relative;
                              return material;
                            });
  store.SetLoader<Font>("font", [](AssetStore& self, const ContentFile& file, std::string& error) {
    std::string bytes;
    // The failures return a typed empty pointer, not nullptr, because the lambda's return type is
    // deduced and every return must agree with the final `font`.
    if (!ReadFileBytes(file.path, bytes, error)) return std::shared_ptr<Font>();
    if (IsFontFile(bytes)) {
      error =
          "a TrueType file is not read at run time; bake it with tools/bake_font and name "
          "the .json it writes";
      return std::shared_ptr<Font>();
    }
    LoadError problem;
    // Parses the bytes already in memory instead of calling ReadAssetJson, because they had to be
    // read first for the font file test.
    const std::optional<json> j = ParseJsonText(bytes, file.relative, problem);
    if (!j) {
      error = problem.line > 0 ? "line " + std::to_string(problem.line) + ", column " +
                                     std::to_string(problem.column) + ": " + problem.message
                               : problem.message;
      return std::shared_ptr<Font>();
    }
    auto font = ParseFont(*j, self, error);
    if (font && font->name.empty()) font->name = file.relative;
    return font;
  });
  store.SetLoader<Sprite>("sprite",
                          [](AssetStore& self, const ContentFile& file, std::string& error) {
                            std::shared_ptr<Sprite> sprite;
                            // A .json describes a sprite cut from a texture; any other path is
                            // taken to be a picture and becomes a sprite over all of it.
                            if (HasExtension(file.path, ".json")) {
                              const std::optional<json> j = ReadAssetJson(file, error);
                              sprite = j ? ParseSprite(*j, self, error) : nullptr;
                            } else {
                              // Asks the store for the same path as a texture, so the texture
                              // loader does the decoding and charging and its message is passed on
                              // unchanged.
                              auto texture = self.Load<Texture>(file.relative, error);
                              if (texture)
                                sprite = std::make_shared<Sprite>(Sprite::Whole(texture));
                            }
                            if (sprite && sprite->name.empty()) sprite->name = file.relative;
                            return sprite;
                          });
}

}  // namespace suntan
