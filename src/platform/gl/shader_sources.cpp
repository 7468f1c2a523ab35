/*
 * Supplies the GLSL text for drawing meshes, the stored ground picture, the shadow map and the UI.
 * The shader bodies carry no version line, so a complete source is ShaderHeader first, then
 * MeshShadingDefines for the mesh pair, then the body. That order matters because GLSL wants
 * #version ahead of other code and the mesh bodies test the defines. The two stages of a program
 * are joined by the names of their in and out variables, so a rename must be made in both.
 */
#include "platform/gl/shader_sources.h"

namespace suntan::gl {

std::string ShaderHeader(const bool gles) {
  if (gles) {
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
  }
  // Desktop GLSL needs no default precisions. ES has none for floats in fragment shaders or for
  // sampler2DShadow, so the shaders would not compile there without them.
  return "#version 330 core\n";
}

// Both names are defined in every case, as 1 or 0, because the bodies test them with #if. Lit
// gives LIT 1 and SHADOWED 0.
std::string MeshShadingDefines(const MeshShading shading) {
  const auto line = [](const char* name, const bool on) {
    return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
  };
  // SHADOWED must imply LIT: the shadow blocks use normal and light, which are declared only under
  // LIT.
  return line("LIT", shading != MeshShading::Unlit) +
         line("SHADOWED", shading == MeshShading::Shadowed);
}

// The mesh shaders are built once for each MeshShading. A software
// rasteriser runs every branch of a shader for every pixel, so a draw must
// not carry the work of a case it is not.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;

// The ground drawn from its picture must meet the depth it was shaded at.
invariant gl_Position;

out vec2 vUv;
#if LIT
out vec3 vNormal;
#endif
#if SHADOWED
uniform mat4 uShadowMatrix;      // world to shadow-map texture space
uniform float uShadowNormalOffset;
out vec3 vShadowPosition;
#endif

void main() {
  vec4 world = uWorld * vec4(aPosition, 1.0);
  vUv = aUv;
#if LIT
  vec3 normal = normalize(uNormalMatrix * aNormal);
  vNormal = normal;
#endif
#if SHADOWED
  // Looking the shadow up a little off the surface keeps a lit face from
  // shadowing itself.
  vShadowPosition = (uShadowMatrix * vec4(world.xyz + normal * uShadowNormalOffset, 1.0)).xyz;
#endif
  gl_Position = uViewProjection * world;
}
)";

// The normal is normalised again because interpolation between vertices shortens it; uTowardsSun
// is used as it comes and must have unit length. The shadow position is not divided by w, so
// uShadowMatrix must be affine.
const char* const kMeshFragmentShader = R"(
uniform vec4 uColor;
uniform sampler2D uMainTexture;
uniform float uOpaque;

in vec2 vUv;
#if LIT
uniform vec3 uTowardsSun;
uniform vec3 uSunColor;          // colour times intensity
uniform vec3 uAmbient;
in vec3 vNormal;
#endif
#if SHADOWED
uniform sampler2DShadow uShadowMap;
uniform float uShadowBias;
in vec3 vShadowPosition;

// One filtered tap: the compare blends the 2 x 2 texels around the point.
// Outside the map it clamps to the edge texels, which no caster reaches: the
// sun shines there.
float SunVisibility() {
  vec3 p = vShadowPosition;
  return texture(uShadowMap, vec3(p.xy, clamp(p.z - uShadowBias, 0.0, 1.0)));
}
#endif

layout(location = 0) out vec4 fragColor;

void main() {
  vec4 base = uColor * texture(uMainTexture, vUv);
  base.a = mix(base.a, 1.0, uOpaque);
#if LIT
  float light = max(dot(normalize(vNormal), uTowardsSun), 0.0);
#if SHADOWED
  light *= SunVisibility();
#endif
  base.rgb *= uAmbient + uSunColor * light;
#endif
  fragColor = base;
}
)";

// The still ground as last shaded, colour and depth, a texel a pixel: one
// triangle over the whole screen (the vertices come from gl_VertexID).
const char* const kGroundVertexShader = R"(
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Vertex ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), which cover the screen.
// gl_FragCoord lies at pixel centres, so 10.5 truncates to texel 10. Writing the stored depth lets
// meshes be depth-tested against the ground.
const char* const kGroundFragmentShader = R"(
uniform sampler2D uGround;
uniform sampler2D uGroundDepth;

layout(location = 0) out vec4 fragColor;

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  fragColor = texelFetch(uGround, pixel, 0);
  gl_FragDepth = texelFetch(uGroundDepth, pixel, 0).r;
}
)";

const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 aPosition;

uniform mat4 uWorld;
uniform mat4 uLightViewProjection;

void main() {
  gl_Position = uLightViewProjection * (uWorld * vec4(aPosition, 1.0));
}
)";

// Nothing to output: the depth is written without the fragment shader's help.
const char* const kShadowFragmentShader = R"(
void main() {
}
)";

const char* const kUiVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform mat4 uProjection;

out vec2 vUv;
out vec4 vColor;

void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// With coverage 0.5 and a vertex alpha of 0.8 the result keeps the vertex colour and gets alpha
// 0.4.
const char* const kUiFragmentShader = R"(
uniform sampler2D uTexture;
uniform int uCoverageOnly;   // glyph atlas: coverage in the red channel

in vec2 vUv;
in vec4 vColor;

layout(location = 0) out vec4 fragColor;

void main() {
  vec4 texel = texture(uTexture, vUv);
  if (uCoverageOnly != 0) texel = vec4(1.0, 1.0, 1.0, texel.r);
  fragColor = vColor * texel;
}
)";

}  // namespace suntan::gl
