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
  return "#version 330 core\n";
}

const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;      // world to shadow-map texture space
uniform float uShadowNormalOffset;

out vec3 vNormal;
out vec2 vUv;
out vec3 vShadowPosition;

void main() {
  vec4 world = uWorld * vec4(aPosition, 1.0);
  vec3 normal = normalize(uNormalMatrix * aNormal);
  vNormal = normal;
  vUv = aUv;
  // Looking the shadow up a little off the surface keeps a lit face from
  // shadowing itself.
  vShadowPosition = (uShadowMatrix * vec4(world.xyz + normal * uShadowNormalOffset, 1.0)).xyz;
  gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragmentShader = R"(
uniform vec4 uColor;
uniform sampler2D uMainTexture;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uReceiveShadows;
uniform float uOpaque;
uniform vec3 uTowardsSun;
uniform vec3 uSunColor;          // colour times intensity
uniform vec3 uAmbient;
uniform vec2 uShadowTexel;
uniform float uShadowBias;

in vec3 vNormal;
in vec2 vUv;
in vec3 vShadowPosition;

layout(location = 0) out vec4 fragColor;

float SunVisibility() {
  vec3 p = vShadowPosition;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float reference = clamp(p.z - uShadowBias, 0.0, 1.0);
  // Four filtered taps half a texel off the centre: each compares and blends
  // a 2 x 2 block, so together they cover the 3 x 3 texels around the point.
  vec2 h = 0.5 * uShadowTexel;
  float sum = texture(uShadowMap, vec3(p.xy + vec2(-h.x, -h.y), reference)) +
              texture(uShadowMap, vec3(p.xy + vec2(h.x, -h.y), reference)) +
              texture(uShadowMap, vec3(p.xy + vec2(-h.x, h.y), reference)) +
              texture(uShadowMap, vec3(p.xy + vec2(h.x, h.y), reference));
  return sum * 0.25;
}

void main() {
  vec4 base = uColor * texture(uMainTexture, vUv);
  base.a = mix(base.a, 1.0, uOpaque);
  if (uLit == 0) {
    fragColor = base;
    return;
  }
  float facing = max(dot(normalize(vNormal), uTowardsSun), 0.0);
  float visibility = (uReceiveShadows != 0 && facing > 0.0) ? SunVisibility() : 1.0;
  fragColor = vec4(base.rgb * (uAmbient + uSunColor * (facing * visibility)), base.a);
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
