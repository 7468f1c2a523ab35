#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/mesh.h"

namespace suntan {

// The first mesh of a binary glTF 2.0 file (.glb): every triangle primitive of
// it merged into one mesh, placed by the first node that uses it. glTF space
// is right-handed, so X is mirrored into ours, which also turns the
// counter-clockwise front faces into our clockwise ones; texture rows are
// turned over to count from the bottom. Morph targets become blend shapes,
// named from the mesh's "targetNames" extra; the file's images and materials
// are never read. Returns nullptr with the reason in `error` when the file is
// not what it should be, when a position is not finite once placed, or when
// the mesh would take more than `maxBytes` of memory.
std::shared_ptr<Mesh> DecodeGlbMesh(std::string_view bytes, std::string& error,
                                    size_t maxBytes = std::numeric_limits<size_t>::max());

}  // namespace suntan
