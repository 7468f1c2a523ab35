#pragma once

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
// named from the mesh's "targetNames" extra. Returns nullptr with the reason
// in `error` when the file is not what it should be.
std::shared_ptr<Mesh> DecodeGlbMesh(std::string_view bytes, std::string& error);

}  // namespace suntan
