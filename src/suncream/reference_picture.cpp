/*
 * Renders a body's two-colour tan picture in software, one triangle at a time, with no draw call.
 * DrawReferencePicture first turns the laid mask into a per-texel map of skin or tan. It then
 * takes the view from ReferenceCamera and rasterises the triangles near the target into two
 * per-pixel buffers, depth and texel position. Colour is worked out only in a last pass over the
 * pixels, so hidden surfaces cost no texture reads.
 */
#include "suncream/reference_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/paint/opening_spray.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/paint/surface_map.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "suncream/uv_handler.h"

namespace suntan::game {

DrawCamera ReferenceCamera(const Transform& target, const ReferenceFraming& framing) {
  DrawCamera camera;
  camera.orthographic = true;
  camera.orthographicSize = framing.halfWidth;
  camera.rotation = target.rotation();
  // The rotation must be set before this, as the step back follows the camera's forward. The
  // target then sits at depth 1, between the clip planes at 0.05 and 3.
  camera.position = target.position() - camera.forward() * 1.0f;
  camera.nearClip = 0.05f;
  camera.farClip = 3.0f;
  camera.clearColor = framing.background;
  return camera;
}

std::shared_ptr<Texture> DrawReferencePicture(const PaintableTexture& body, const PaintMask& laid,
                                              const Transform& target, const Color& tan,
                                              const ReferenceFraming& framing) {
  const auto* renderer = body.gameObject().GetComponent<MeshRenderer>();
  const std::shared_ptr<Texture> painted = body.texture();
  // Empty texture coordinates must leave here, because SkinColor reads the first one unchecked.
  if (!renderer || !renderer->mesh || renderer->mesh->uvs.empty() || !painted) return nullptr;
  const Mesh& mesh = *renderer->mesh;
  const int width = painted->width(), height = painted->height();
  const std::shared_ptr<const SurfaceMap> surface = SurfaceMap::Of(mesh, width, height);
  if (!surface) return nullptr;

  // The reveal's colours: the skin where the cream reached, the tan elsewhere.
  const Color skin = SkinColor(body.unpainted(), mesh);
  // One byte per texel, row by row: in a texture 1024 wide, texel (3, 2) is entry 2051.
  std::vector<uint8_t> creamed(static_cast<size_t>(width) * height, 0);
  for (const uint32_t texel : TexelsUnderOpening(body, laid)) creamed[texel] = 1;
  const auto colourAt = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return creamed[static_cast<size_t>(y) * width + x] ? skin : tan;
  };
  const Color tint = !renderer->materials.empty() && renderer->materials[0]
                         ? renderer->materials[0]->color
                         : Color::White();

  // Each triangle in view, rasterised at pixel centres, the nearest kept: its
  // texel position at the pixel, read bilinear.
  const int n = framing.size;
  const DrawCamera camera = ReferenceCamera(target, framing);
  const Mat4 toWorld = body.transform().localToWorldMatrix();
  std::vector<float> depth(static_cast<size_t>(n) * n, std::numeric_limits<float>::infinity());
  // A negative texel marks a pixel no triangle has covered; the colour pass leaves it as
  // background.
  std::vector<Vec2> texelAt(static_cast<size_t>(n) * n, Vec2(-1));
  const Vec3 centre = target.position();
  // The 1.5 covers the view square however it is turned: with a half width of 0.15 its corners lie
  // 0.212 from the centre, inside a reach of 0.225.
  const float reach = framing.halfWidth * 1.5f;
  const Mat4 toLocal = glm::inverse(toWorld);
  // The triangles near the view's column through the target, in object space.
  Vec3 low(std::numeric_limits<float>::infinity()), high(-std::numeric_limits<float>::infinity());
  // The three bits of the corner number pick the signs: 5 is +x, -y, +z. All eight corners are
  // needed, since a turned body can make any of them an extreme in object space.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 offset((corner & 1 ? 1 : -1) * reach, (corner & 2 ? 1 : -1) * reach,
                      (corner & 4 ? 1 : -1) * reach);
    const Vec3 p = Vec3(toLocal * Vec4(centre + offset, 1.0f));
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  std::vector<uint32_t> near;
  surface->TrianglesNear(low, high, near);
  for (const uint32_t index : near) {
    const SurfaceMap::Triangle& t = surface->triangles()[index];
    Vec3 s[3];
    for (int i = 0; i < 3; ++i)
      s[i] = camera.WorldToScreenPoint(Vec3(toWorld * Vec4(t.corner[i], 1.0f)), n, n);
    // Twice the signed area. Dividing by it below makes the weights positive inside for either
    // winding, so triangles facing away are drawn too.
    const float area =
        (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::abs(area) < 1e-12f) continue;
    // Clamped to the picture; a triangle wholly outside leaves an empty range and the loops do not
    // run.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
        const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Plain linear weights are exact here because the camera is orthographic.
        const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
        const size_t at = static_cast<size_t>(y) * n + x;
        if (!(z > camera.nearClip) || z > camera.farClip || z >= depth[at]) continue;
        depth[at] = z;
        texelAt[at] = w0 * t.texel[0] + w1 * t.texel[1] + w2 * t.texel[2];
      }
    }
  }

  auto picture = std::make_shared<Texture>(n, n, framing.background);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const Vec2 texel = texelAt[static_cast<size_t>(y) * n + x];
      if (texel.x < 0) continue;
      // As a linear filter reads: between the four texel centres around it.
      const float fx = texel.x - 0.5f, fy = texel.y - 0.5f;
      // Floor, not a cast alone: at texel 0.2, fx is -0.3, which must give column -1 and ax 0.7.
      // colourAt then clamps the column to 0.
      const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
      const float ax = fx - ix, ay = fy - iy;
      // At texel.x 10.75, fx is 10.25, so column 10 counts three quarters and column 11 one
      // quarter.
      const Color c = (colourAt(ix, iy) * (1 - ax) + colourAt(ix + 1, iy) * ax) * (1 - ay) +
                      (colourAt(ix, iy + 1) * (1 - ax) + colourAt(ix + 1, iy + 1) * ax) * ay;
      Color shown(c.r * tint.r, c.g * tint.g, c.b * tint.b, 1.0f);
      picture->SetPixel(x, y, shown);
    }
  }
  picture->set_name("reference (drawn)");
  return picture;
}

}  // namespace suntan::game
