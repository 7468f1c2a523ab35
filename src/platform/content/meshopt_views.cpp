/*
 * Rewrites a glTF document whose buffer views are packed with EXT_meshopt_compression so that a
 * reader without that extension can load it. The binary chunk is copied to the front of an output
 * buffer, so plain views keep their offsets, and each packed view is decoded, appended behind it
 * and pointed at its new place. Three stream decoders, for vertex bytes, index sequences and
 * triangle lists, write into space the caller has already sized, and an optional filter then turns
 * packed numbers into floats in place. Fallback buffers are dropped and later ones renumbered
 * before the extension's name leaves the document. Failures come back as false with a reason in
 * `error`.
 */
#include "platform/content/meshopt_views.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/log.h"

namespace suntan {

namespace {

constexpr const char* kExtension = "EXT_meshopt_compression";
// No mesh of ours comes near this, for one view or the whole file; a damaged
// count must not make us allocate gigabytes before the stream is found short.
constexpr size_t kMaxDecodedBytes = size_t{64} << 20;

// zig-zag: small negative and positive steps both become small numbers
uint8_t Unzigzag8(uint8_t v) {
  // The lowest bit is the sign: 1 gives 255, which is -1 modulo 256, 2 gives 1 and 3 gives 254,
  // which is -2. Adding the result in 8 bits therefore steps either way.
  return static_cast<uint8_t>((v >> 1) ^ -(v & 1));
}
uint32_t Unzigzag32(uint32_t v) {
  return (v >> 1) ^ (0u - (v & 1));
}

// One group of 16 bytes: 0, 2, 4 or 8 bits each; a 2- or 4-bit value of all
// ones means the byte follows the group's packed bits whole.
const uint8_t* DecodeGroup(const uint8_t* data, const uint8_t* end, int code, uint8_t* out) {
  // Code 0 spends no bytes of the stream: all 16 values are zero steps.
  if (code == 0) {
    std::memset(out, 0, 16);
    return data;
  }
  if (code == 3) {
    if (end - data < 16) return nullptr;
    std::memcpy(out, data, 16);
    return data + 16;
  }
  const int bits = code == 1 ? 2 : 4;
  // Code 1 packs the group into 4 bytes and code 2 into 8; the whole bytes for the sentinels start
  // right behind, at `extra`.
  const int packed = 16 * bits / 8;
  if (end - data < packed) return nullptr;
  const uint8_t* extra = data + packed;
  const uint8_t sentinel = static_cast<uint8_t>((1 << bits) - 1);
  for (int i = 0; i < 16; ++i) {
    const int bit = i * bits;
    // The first value sits in the highest bits. With 2 bits each, 0x1B is 00 01 10 11 and gives 0,
    // 1, 2 and then a sentinel, which takes the next byte of `extra`.
    const uint8_t value = static_cast<uint8_t>((data[bit / 8] >> (8 - bits - bit % 8)) & sentinel);
    if (value == sentinel) {
      if (extra >= end) return nullptr;
      out[i] = *extra++;
    } else {
      out[i] = value;
    }
  }
  // The next group starts after the last whole byte used, so the caller must go on from this
  // pointer.
  return extra;
}

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 0xAC 0x02 is 44 + (2
// << 7) = 300. More than five bytes is refused, and `data` moves on even when the read fails.
bool ReadVarint(const uint8_t*& data, const uint8_t* end, uint32_t& value) {
  value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (data >= end) return false;
    const uint8_t byte = *data++;
    value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

using Json = nlohmann::json;

// A missing key gives `fallback`, but a key of the wrong kind is an error: a negative or
// fractional number must not turn into a huge size. The throw is caught in ExpandCompressedViews.
size_t Unsigned(const Json& object, const char* key, size_t fallback) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if (!found->is_number_unsigned()) {
#if defined(__cpp_exceptions)
    throw std::runtime_error(std::string("'") + key + "' is not a whole number");
#else
    // The page is built without exceptions, and its content was checked
    // when it was packed: a file that gets here is said, and stops it.
    Log::Error(std::string("the compressed file's document cannot be read: '") + key +
               "' is not a whole number");
    std::abort();
#endif
  }
  return found->get<size_t>();
}

// Decodes one compressed view into `bin` and points the view at it.
bool ExpandView(Json& view, size_t index, std::string_view source, std::string& bin,
                std::string& error) {
  // This refers into `view`, so it dies when the extension is erased near the end; what is needed
  // later is copied out first.
  const Json& packed = view["extensions"][kExtension];
  const std::string what = "buffer view " + std::to_string(index) + " (compressed): ";
  if (!packed.is_object()) return Fail(error, what + "the extension is not an object");
  if (Unsigned(packed, "buffer", 0) != 0)
    return Fail(error, what + "the stream must be in the file's binary chunk");
  const size_t offset = Unsigned(packed, "byteOffset", 0);
  const size_t length = Unsigned(packed, "byteLength", 0);
  const size_t stride = Unsigned(packed, "byteStride", 0);
  const size_t count = Unsigned(packed, "count", 0);
  const std::string mode = packed.value("mode", "");
  const std::string filter = packed.value("filter", "NONE");
  // The offset is checked first, so the subtraction cannot wrap; adding offset and length could.
  if (offset > source.size() || length > source.size() - offset)
    return Fail(error, what + "the stream runs past the end of the binary chunk");
  // Dividing keeps count * stride from overflowing: a stride of 16 allows at most 4194304
  // elements.
  if (stride == 0 || stride > 256 || count > kMaxDecodedBytes / stride)
    return Fail(error, what + "byteStride " + std::to_string(stride) + " for " +
                           std::to_string(count) + " elements is out of range");
  const bool exponential = filter == "EXPONENTIAL";
  if (filter != "NONE" && !exponential)
    return Fail(error, what + "the filter '" + filter + "' is not supported");
  if (exponential && (mode != "ATTRIBUTES" || stride % 4 != 0))
    return Fail(error, what + "the exponential filter needs attributes of 4-byte numbers");
  const size_t size = count * stride;
  // The limit is for the whole output, the copied chunk included. The min stops the subtraction
  // from wrapping when the chunk alone is over the limit, which leaves room for nothing.
  if (size > kMaxDecodedBytes - std::min(bin.size(), kMaxDecodedBytes))
    return Fail(error, what + "the file unpacks to more than " +
                           std::to_string(kMaxDecodedBytes >> 20) + " MiB");
  // A view may be shorter than its stream, as its own byteLength is kept below, but a longer one
  // would reach into bytes that belong to something else.
  if (Unsigned(view, "byteLength", 0) > size)
    return Fail(error, what + "the view is longer than its decoded stream");

  // Pads to a multiple of 4, so that decoded numbers start aligned within the buffer: a size of 10
  // gives (-10) % 4 = 2 in unsigned arithmetic, hence 12.
  bin.append(-bin.size() % 4, '\0');
  const size_t at = bin.size();
  bin.resize(at + size);
  // Taken only after the resize, which may move the buffer.
  auto* out = reinterpret_cast<uint8_t*>(bin.data() + at);
  const auto* data = reinterpret_cast<const uint8_t*>(source.data() + offset);
  std::string problem;
  // For both index modes the stride is the size of one index. A failure leaves the zeroed space in
  // `bin`, so the output is of no use once an error is reported.
  const bool decoded =
      mode == "ATTRIBUTES"  ? DecodeVertexStream(data, length, count, stride, out, problem)
      : mode == "INDICES"   ? DecodeIndexSequence(data, length, count, stride, out, problem)
      : mode == "TRIANGLES" ? DecodeIndexBuffer(data, length, count, stride, out, problem)
                            : Fail(problem, "the mode '" + mode + "' is not supported");
  if (!decoded) return Fail(error, what + problem);
  if (exponential) UndoExponentialFilter(out, size / 4);
  view["buffer"] = 0;
  view["byteOffset"] = at;
  view["byteLength"] = Unsigned(view, "byteLength", size);
  // Taking the extension away makes this a plain view; other extensions on it stay.
  view["extensions"].erase(kExtension);
  if (view["extensions"].empty()) view.erase("extensions");
  return true;
}

// A fallback buffer is a placeholder for the unpacked data, and its views are filled from the
// packed stream instead.
bool IsFallback(const Json& buffer) {
  const auto extensions = buffer.find("extensions");
  return extensions != buffer.end() && extensions->is_object() &&
         extensions->contains(kExtension) && (*extensions)[kExtension].is_object() &&
         (*extensions)[kExtension].value("fallback", false);
}

void DropExtensionName(Json& document, const char* list) {
  if (!document.contains(list) || !document[list].is_array()) return;
  Json& names = document[list];
  names.erase(std::remove(names.begin(), names.end(), Json(kExtension)), names.end());
  // glTF does not allow these lists to be empty, so the last name takes the list with it.
  if (names.empty()) document.erase(list);
}

bool Expand(Json& document, std::string_view source, std::string& bin, std::string& error) {
  if (!document.is_object()) return Fail(error, "the glTF document is not an object");
  // A missing key is added as null here and then refused by the array test below. Adding the
  // second key does not disturb the first reference, since the JSON object is a std::map.
  Json& buffers = document["buffers"];
  Json& views = document["bufferViews"];
  if (!buffers.is_array() || !views.is_array() || buffers.empty())
    return Fail(error, "compressed views without buffers");
  if (buffers[0].contains("uri"))
    return Fail(error, "the compressed file's first buffer must be its binary chunk");
  std::vector<bool> dropped(buffers.size());
  for (size_t b = 0; b < buffers.size(); ++b) dropped[b] = IsFallback(buffers[b]);
  // Buffer 0 must survive: the decoded views are pointed at it, and its length is set below
  // through kept[0].
  if (dropped[0]) return Fail(error, "the binary chunk cannot be a fallback buffer");
  for (size_t v = 0; v < views.size(); ++v) {
    Json& view = views[v];
    if (!view.is_object()) return Fail(error, "buffer view " + std::to_string(v) + " is no object");
    const bool packed = view.contains("extensions") && view["extensions"].is_object() &&
                        view["extensions"].contains(kExtension);
    if (packed) {
      if (!ExpandView(view, v, source, bin, error)) return false;
      continue;
    }
    const size_t buffer = Unsigned(view, "buffer", 0);
    if (buffer < dropped.size() && dropped[buffer])
      return Fail(error, "buffer view " + std::to_string(v) + " reads a fallback buffer");
    // Counts the dropped buffers in front of this one: with buffers 0, 1 and 2, of which 1 is
    // dropped, a view of buffer 2 becomes a view of buffer 1. An index past the end stays past the
    // end of the shorter list.
    size_t shift = 0;
    for (size_t b = 0; b < std::min(buffer, dropped.size()); ++b) shift += dropped[b];
    view["buffer"] = buffer - shift;
  }
  Json kept = Json::array();
  for (size_t b = 0; b < buffers.size(); ++b)
    if (!dropped[b]) kept.push_back(buffers[b]);
  // The first buffer now covers the chunk, the padding and all the decoded views.
  kept[0]["byteLength"] = bin.size();
  buffers = kept;
  DropExtensionName(document, "extensionsUsed");
  DropExtensionName(document, "extensionsRequired");
  return true;
}

}  // namespace

// The stream is a version byte, blocks of vertices, and a tail of at least 32 bytes that ends with
// the starting vertex. `out` must have room for count * stride bytes.
bool DecodeVertexStream(const uint8_t* data, size_t size, size_t count, size_t stride, uint8_t* out,
                        std::string& error) {
  if (stride == 0 || stride > 256 || stride % 4 != 0)
    return Fail(error, "a vertex stream's stride must be a multiple of 4 up to 256");
  const size_t tail = std::max<size_t>(stride, 32);
  if (size < 1 + tail) return Fail(error, "the vertex stream is too short");
  if (data[0] != 0xA0) return Fail(error, "the vertex stream is not of a known version");
  const uint8_t* end = data + size - tail;
  // The vertex that differences count from, one byte per position in the stride. It carries over
  // from block to block.
  std::vector<uint8_t> last(data + size - stride, data + size);
  const uint8_t* at = data + 1;
  // A block is a multiple of 16 vertices, about 8 KiB at most and never over 256, which is what
  // `lane` holds: a stride of 12 gives 256, one of 48 gives 170 rounded down to 160. Only the last
  // block can end in a partly used group.
  const size_t blockSize = std::min<size_t>((8192 / stride) & ~size_t{15}, 256);
  uint8_t lane[256];
  for (size_t first = 0; first < count; first += blockSize) {
    const size_t vertices = std::min(blockSize, count - first);
    const size_t groups = (vertices + 15) / 16;
    const size_t headerSize = (groups + 3) / 4;
    // Bytes are stored by position: first byte 0 of every vertex in the block, then byte 1, and so
    // on, each with its own header of 2 bits per group.
    for (size_t k = 0; k < stride; ++k) {
      if (static_cast<size_t>(end - at) < headerSize)
        return Fail(error, "the vertex stream ends inside a block");
      const uint8_t* header = at;
      at += headerSize;
      for (size_t g = 0; g < groups; ++g) {
        // Header codes are read from the lowest bits up, the opposite of the values inside a
        // group.
        const int code = (header[g / 4] >> ((g % 4) * 2)) & 3;
        at = DecodeGroup(at, end, code, lane + g * 16);
        if (!at) return Fail(error, "the vertex stream ends inside a block");
      }
      uint8_t value = last[k];
      // A last group of fewer than 16 still decodes whole into `lane`; the surplus is not written
      // out.
      for (size_t i = 0; i < vertices; ++i) {
        value = static_cast<uint8_t>(value + Unzigzag8(lane[i]));
        out[(first + i) * stride + k] = value;
      }
      last[k] = value;
    }
  }
  // The blocks must end exactly where the tail begins; anything else means that count or stride
  // does not match the stream.
  if (at != end) return Fail(error, "the vertex stream has bytes left over");
  return true;
}

bool DecodeIndexSequence(const uint8_t* data, size_t size, size_t count, size_t indexSize,
                         uint8_t* out, std::string& error) {
  if (indexSize != 2 && indexSize != 4) return Fail(error, "indices must be 2 or 4 bytes");
  constexpr size_t kTail = 4;
  if (size < 1 + kTail) return Fail(error, "the index stream is too short");
  if (data[0] != 0xD0) return Fail(error, "the index stream is not of a known version");
  const uint8_t* at = data + 1;
  const uint8_t* end = data + size - kTail;
  // Two running indices, so that a sequence switching between two distant ranges still has small
  // steps. The lowest bit of each number picks one and the rest is a zig-zag step: 13 is 1101 in
  // binary, so it picks last[1] and adds Unzigzag32(6) = 3.
  uint32_t last[2] = {0, 0};
  for (size_t i = 0; i < count; ++i) {
    uint32_t v;
    if (!ReadVarint(at, end, v)) return Fail(error, "the index stream ends early");
    const uint32_t which = v & 1;
    const uint32_t index = last[which] + Unzigzag32(v >> 1);
    last[which] = index;
    if (indexSize == 2) {
      if (index > 0xFFFF) return Fail(error, "an index does not fit in 16 bits");
      const auto small = static_cast<uint16_t>(index);
      std::memcpy(out + i * 2, &small, 2);
    } else {
      std::memcpy(out + i * 4, &index, 4);
    }
  }
  if (at != end) return Fail(error, "the index stream has bytes left over");
  return true;
}

namespace {

// The triangle codec keeps the 16 edges and the 16 vertices met last; most
// triangles name an edge of those and a third vertex that is new, recent or a
// step from the last one written whole.
struct TriangleFifos {
  uint32_t edges[16][2];
  uint32_t vertices[16];
  // The slot the next push writes to, so the newest entry is one behind it; the masks with 15 make
  // both lists rings.
  size_t edgeAt = 0;
  size_t vertexAt = 0;

  TriangleFifos() {
    // A slot not yet filled reads as 0xFFFFFFFF.
    std::memset(edges, 0xFF, sizeof(edges));
    std::memset(vertices, 0xFF, sizeof(vertices));
  }
  void PushEdge(uint32_t a, uint32_t b) {
    edges[edgeAt][0] = a;
    edges[edgeAt][1] = b;
    edgeAt = (edgeAt + 1) & 15;
  }
  // With `push` false the value lands in the next free slot but the position stays, so the next
  // push overwrites it. Recent vertices met again must not advance the ring, or later references
  // would be off by one.
  void PushVertex(uint32_t v, bool push = true) {
    vertices[vertexAt] = v;
    vertexAt = (vertexAt + (push ? 1 : 0)) & 15;
  }
  // `back` 0 is the vertex pushed last.
  uint32_t Vertex(size_t back) const { return vertices[(vertexAt - 1 - back) & 15]; }
  const uint32_t* Edge(size_t back) const { return edges[(edgeAt - 1 - back) & 15]; }
};

// `last` is shared by all whole vertices of a triangle stream, so each call counts from the one
// before; it is left alone when the read fails.
bool ReadDelta(const uint8_t*& at, const uint8_t* end, uint32_t& last) {
  uint32_t v;
  if (!ReadVarint(at, end, v)) return false;
  last += Unzigzag32(v);
  return true;
}

}  // namespace

bool DecodeIndexBuffer(const uint8_t* data, size_t size, size_t count, size_t indexSize,
                       uint8_t* out, std::string& error) {
  if (indexSize != 2 && indexSize != 4) return Fail(error, "indices must be 2 or 4 bytes");
  if (count % 3 != 0) return Fail(error, "a triangle list's length must be a multiple of 3");
  constexpr size_t kTable = 16;  // the codes of the triangles with three fresh references
  const size_t triangles = count / 3;
  // After the version byte comes one code byte per triangle, then the extra bytes, then the
  // 16-byte table. Checking here that all the codes fit lets the loop read them without a test of
  // its own.
  if (size < 1 + kTable || size - 1 - kTable < triangles)
    return Fail(error, "the triangle stream is too short");
  if (data[0] != 0xE1) return Fail(error, "the triangle stream is not of a known version");
  const uint8_t* code = data + 1;
  const uint8_t* at = code + triangles;
  const uint8_t* end = data + size - kTable;
  const uint8_t* table = end;
  TriangleFifos fifo;
  uint32_t next = 0;  // the next vertex never met
  uint32_t last = 0;  // the vertex written whole last, which steps count from
  for (size_t t = 0; t < triangles; ++t) {
    const uint8_t c = *code++;
    uint32_t a, b, v;
    if (c < 0xF0) {
      // The high four bits, 0 to 14, name a recent edge, 0 being the newest; the low four say
      // where the third vertex comes from.
      const uint32_t* edge = fifo.Edge(c >> 4);
      a = edge[0];
      b = edge[1];
      const int third = c & 15;
      if (third < 13) {
        // 1 to 12 count back from the newest vertex, so 1 is the one before it.
        v = third == 0 ? next++ : fifo.Vertex(static_cast<size_t>(third));
        fifo.PushVertex(v, third == 0);
      } else {
        // 13 and 14 step one back or forth from the last; 15 is written whole
        if (third == 15) {
          if (!ReadDelta(at, end, last)) return Fail(error, "the triangle stream ends early");
        } else {
          last += third == 13 ? uint32_t(-1) : 1u;
        }
        v = last;
        fifo.PushVertex(v);
      }
      // New edges are stored reversed, since a neighbour with the same winding walks a shared edge
      // the other way. After a first triangle 0, 1, 2 the newest edge is (0, 2); code 0x00 then
      // takes it with the new vertex 3 and gives 0, 2, 3.
      fifo.PushEdge(v, b);
      fifo.PushEdge(a, v);
    } else {
      int second, third;
      bool fresh = true;  // the first vertex is the next new one
      if (c < 0xFE) {
        // Codes 0xF0 to 0xFD look up a frequent pair of references in the table, at no extra byte.
        second = table[c & 15] >> 4;
        third = table[c & 15] & 15;
      } else {
        if (at >= end) return Fail(error, "the triangle stream ends early");
        const uint8_t aux = *at++;
        // A zero byte restarts the numbering, and must do so before any corner takes its number:
        // after 0xFE it gives 0, 1, 2.
        if (aux == 0) next = 0;
        fresh = c == 0xFE;
        second = aux >> 4;
        third = aux & 15;
      }
      // The library's table never names 15; only a whole byte can.
      if (c < 0xFE && (second == 15 || third == 15))
        return Fail(error, "the triangle stream's table is damaged");
      // New numbers are handed out in corner order, and recent vertices are looked up before any
      // of the three is pushed; pushing earlier would shift what `second` and `third` refer to. A
      // 0 for a whole vertex only holds the place until its step is read.
      a = fresh ? next++ : 0;
      // Here 1 is the vertex pushed last, while in the branch above 1 is the one before it.
      b = second == 0 ? next++ : second == 15 ? 0 : fifo.vertices[(fifo.vertexAt - second) & 15];
      v = third == 0 ? next++ : third == 15 ? 0 : fifo.vertices[(fifo.vertexAt - third) & 15];
      // Steps are read in the order a, b, v and build on each other: if a and b are both written
      // whole, b counts from a.
      if (!fresh) {
        if (!ReadDelta(at, end, last)) return Fail(error, "the triangle stream ends early");
        a = last;
      }
      if (second == 15) {
        if (!ReadDelta(at, end, last)) return Fail(error, "the triangle stream ends early");
        b = last;
      }
      if (third == 15) {
        if (!ReadDelta(at, end, last)) return Fail(error, "the triangle stream ends early");
        v = last;
      }
      // The first corner is either new or written whole, so it always advances the ring; the
      // others do only when they are not recent ones.
      fifo.PushVertex(a);
      fifo.PushVertex(b, second == 0 || second == 15);
      fifo.PushVertex(v, third == 0 || third == 15);
      fifo.PushEdge(b, a);
      fifo.PushEdge(v, b);
      fifo.PushEdge(a, v);
    }
    const uint32_t corners[3] = {a, b, v};
    for (size_t k = 0; k < 3; ++k) {
      const size_t i = t * 3 + k;
      if (indexSize == 2) {
        if (corners[k] > 0xFFFF) return Fail(error, "an index does not fit in 16 bits");
        const auto small = static_cast<uint16_t>(corners[k]);
        std::memcpy(out + i * 2, &small, 2);
      } else {
        std::memcpy(out + i * 4, &corners[k], 4);
      }
    }
  }
  // Leftover bytes mean the codes and the extra data disagree, even if every triangle could be
  // read.
  if (at != end) return Fail(error, "the triangle stream has bytes left over");
  return true;
}

// Works in place on `count` numbers of 4 bytes, not on bytes. 0xFF000003 has multiplier 3 and
// exponent -1 and becomes 1.5.
void UndoExponentialFilter(uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t packed;
    std::memcpy(&packed, data + i * 4, 4);
    // A 24-bit signed multiplier and an 8-bit signed power of two.
    const auto mantissa = static_cast<int32_t>(packed << 8) >> 8;
    const auto exponent = static_cast<int32_t>(packed) >> 24;
    // A float holds every signed 24-bit integer exactly, so the conversion itself loses nothing.
    const float value = std::ldexp(static_cast<float>(mantissa), exponent);
    std::memcpy(data + i * 4, &value, 4);
  }
}

bool UsesMeshoptCompression(const Json& document) {
  if (!document.is_object()) return false;
  for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
    const auto names = document.find(list);
    if (names != document.end() && names->is_array() &&
        std::find(names->begin(), names->end(), Json(kExtension)) != names->end())
      return true;
  }
  // The views and buffers are searched too, so a file that uses the extension without declaring it
  // is still recognised.
  for (const char* list : {"bufferViews", "buffers"}) {
    const auto items = document.find(list);
    if (items == document.end() || !items->is_array()) continue;
    for (const Json& item : *items) {
      if (!item.is_object()) continue;
      const auto extensions = item.find("extensions");
      if (extensions != item.end() && extensions->is_object() && extensions->contains(kExtension))
        return true;
    }
  }
  return false;
}

// `chunk` must not point into `bin`, which is overwritten at once and may move as it grows while
// `chunk` is still being read. On failure both `document` and `bin` may be left half changed.
bool ExpandCompressedViews(Json& document, std::string_view chunk, std::string& bin,
                           std::string& error) {
  bin.assign(chunk);
#if defined(__cpp_exceptions)
  // Besides the throw in Unsigned, this catches the JSON library's own exceptions for values of an
  // unexpected type, so callers see one kind of failure.
  try {
    return Expand(document, chunk, bin, error);
  } catch (const std::exception& e) {
    return Fail(error, std::string("the compressed file's document cannot be read: ") + e.what());
  }
#else
  return Expand(document, chunk, bin, error);
#endif
}

}  // namespace suntan
