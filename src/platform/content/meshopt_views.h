#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace suntan {

// Our meshes are packed with EXT_meshopt_compression: each buffer view of
// attributes or indices is a compressed stream in the file's binary chunk,
// and the view itself points into a "fallback" buffer that holds no bytes.

// Whether a parsed glTF document uses the extension at all.
bool UsesMeshoptCompression(const nlohmann::json& document);

// Unpacks every compressed view of a parsed document whose binary chunk is
// `chunk`: `bin` becomes the chunk with the decoded streams after it, the
// views point into it as plain data, and the fallback buffers and the
// extension's name are gone, the way any glTF reader expects the file. False
// with the reason in `error` when a stream is damaged or asks for a codec or
// filter the game does not read.
bool ExpandCompressedViews(nlohmann::json& document, std::string_view chunk, std::string& bin,
                           std::string& error);

// The codecs the game's files use. `out` has room for `count` elements of
// `stride` bytes (vertices) or of `indexSize` bytes, 2 or 4 (indices).
bool DecodeVertexStream(const uint8_t* data, size_t size, size_t count, size_t stride, uint8_t* out,
                        std::string& error);
bool DecodeIndexSequence(const uint8_t* data, size_t size, size_t count, size_t indexSize,
                         uint8_t* out, std::string& error);
// The triangle codec: `count` indices, three a triangle, in the order the
// library's index buffer encoder (version 1) wrote them.
bool DecodeIndexBuffer(const uint8_t* data, size_t size, size_t count, size_t indexSize,
                       uint8_t* out, std::string& error);

// The exponential filter, in place: each 4-byte number becomes the float
// M * 2^E of its 24-bit multiplier M and 8-bit exponent E.
void UndoExponentialFilter(uint8_t* data, size_t count);

}  // namespace suntan
