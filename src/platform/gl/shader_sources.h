#pragma once

#include <string>

namespace suntan::gl {

// Shader bodies are written once in the GLSL that "#version 330 core" and
// "#version 300 es" both accept; the header line is chosen when the context
// is known.
std::string ShaderHeader(bool gles);

// How a mesh draw is lit: not at all, by the sun and the ambient light, or
// also with the sun looked up in the shadow map.
enum class MeshShading { Unlit, Lit, Shadowed };
constexpr int kMeshShadingCount = 3;
// The lines after the header that pick a build of the mesh shaders.
std::string MeshShadingDefines(MeshShading shading);

extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kGroundVertexShader;
extern const char* const kGroundFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
extern const char* const kUiVertexShader;
extern const char* const kUiFragmentShader;

}  // namespace suntan::gl
