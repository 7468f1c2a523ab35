#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace suntan {

// Our meshes are packed with EXT_meshopt_compression: each buffer view of
// attributes or indices is a compressed stream in the file's binary chunk,
// and the view itself points into a "fallback" buffer that holds no bytes.

// Rewrites a .glb whose buffer views are compressed so that every view is
// plain data in the binary chunk, the way any glTF reader expects it. Gives
// true with `expanded` left empty when nothing in the file is compressed, and
// false with the reason in `error` when a stream is damaged or asks for a
// codec or filter the game does not read.
bool ExpandCompressedGlb(std::string_view glb, std::string& expanded, std::string& error);

// The two codecs the game's files use. `out` has room for `count` elements of
// `stride` bytes (vertices) or of `indexSize` bytes, 2 or 4 (indices).
bool DecodeVertexStream(const uint8_t* data, size_t size, size_t count, size_t stride, uint8_t* out,
                        std::string& error);
bool DecodeIndexSequence(const uint8_t* data, size_t size, size_t count, size_t indexSize,
                         uint8_t* out, std::string& error);

// The exponential filter, in place: each 4-byte number becomes the float
// M * 2^E of its 24-bit multiplier M and 8-bit exponent E.
void UndoExponentialFilter(uint8_t* data, size_t count);

}  // namespace suntan
