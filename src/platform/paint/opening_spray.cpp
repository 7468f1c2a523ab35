#include "platform/paint/opening_spray.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/physics/mesh_collider.h"

namespace suntan {
namespace {

// How far in front of the sheet the spray starts, in the sheet's own units:
// well clear of a sheet lying on a curved body.
constexpr float kStandOff = 0.5f;
constexpr float kOpeningDepth = 0.15f;
// How far in front of a laid sheet the cream stream starts at the nearest,
// in world units.
constexpr float kNozzleClearance = 0.05f;

}  // namespace

void SprayWholeOpening(PaintableTexture& target, const PaintMask& mask, const Brush& brush) {
  target.PrepareForPainting();
  MeshCollider* collider = target.gameObject().GetComponent<MeshCollider>();
  if (!collider || brush.radius <= 0.0f) return;
  const Transform& sheet = mask.transform();
  const Vec3 through = glm::normalize(sheet.TransformDirection(Vec3(0, 0, 1)));
  const MaskSheet view = mask.Sheet();
  // Rows half a radius apart, each one stroke from hit to hit: the bands they
  // paint overlap even where the surface slopes away from the sheet at 60
  // degrees, which stretches the rows apart on the surface twice over.
  const Vec3 scale = glm::abs(sheet.lossyScale());
  const float worldPerLocal = std::max(std::max(scale.x, scale.y), 1e-6f);
  const float step = brush.radius / 2.0f / worldPerLocal;
  const int columns = static_cast<int>(std::ceil(mask.size.x / step)) + 1;
  const int rows = static_cast<int>(std::ceil(mask.size.y / step)) + 1;
  for (int row = 0; row < rows; ++row) {
    std::optional<std::pair<Vec3, Vec3>> last;  // hit point and stream origin
    for (int column = 0; column < columns; ++column) {
      const Vec3 onSheet(-mask.size.x / 2 + column * mask.size.x / (columns - 1),
                         -mask.size.y / 2 + row * mask.size.y / (rows - 1), 0.0f);
      const Vec3 origin = sheet.TransformPoint(onSheet - Vec3(0, 0, kStandOff));
      RaycastHit hit;
      if (!collider->Raycast(Ray{origin, through}, kStandOff * 4 * worldPerLocal, hit)) {
        last.reset();
        continue;
      }
      BrushStroke stroke;
      stroke.brush = brush;
      stroke.from = last ? last->first : hit.point;
      stroke.fromOrigin = last ? last->second : origin;
      stroke.to = hit.point;
      stroke.toOrigin = origin;
      stroke.masks = {view};
      target.PaintStroke(stroke);
      last = std::pair{hit.point, origin};
    }
  }
}

TexelSearch OpeningSearch(const PaintableTexture& target, const PaintMask& mask) {
  // A sheet laid on a curved body stands off it by a twentieth of its
  // size at the edges of its opening: three times that is deep enough, and
  // keeps the body's sides out of the search.
  return TexelSearch(target, mask.Sheet(), kOpeningDepth);
}

std::vector<uint32_t> TexelsUnderOpening(const PaintableTexture& target, const PaintMask& mask) {
  return OpeningSearch(target, mask).Finish();
}

int CountPaintedVertices(const PaintableTexture& target) {
  const MeshCollider* collider = target.gameObject().GetComponent<MeshCollider>();
  const Mesh* mesh = collider ? collider->collisionMesh() : nullptr;
  const std::shared_ptr<Texture> painted = target.texture();
  if (!mesh || !painted) return 0;
  const Texture& unpainted = target.unpainted();
  int count = 0;
  for (const Vec2& uv : mesh->uvs)
    count += !(painted->GetPixelUV(uv.x, uv.y) == unpainted.GetPixelUV(uv.x, uv.y));
  return count;
}

namespace {

uint32_t TexelAt(const Vec2& uv, const int w, const int h) {
  const int x = std::clamp(static_cast<int>(std::floor(uv.x * w)), 0, w - 1);
  const int y = std::clamp(static_cast<int>(std::floor(uv.y * h)), 0, h - 1);
  return static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x);
}

int CountOn(const std::vector<uint32_t>& texels, const std::vector<Vec2>& uvs, const int w,
            const int h) {
  int count = 0;
  for (const Vec2& uv : uvs)
    count += std::binary_search(texels.begin(), texels.end(), TexelAt(uv, w, h)) ? 1 : 0;
  return count;
}

}  // namespace

int CountVerticesUnderOpening(const PaintableTexture& target, const PaintMask& mask,
                              const std::vector<Vec2>& uvs) {
  const std::shared_ptr<Texture> texture = target.texture();
  if (!texture) return 0;
  return CountOn(TexelsUnderOpening(target, mask), uvs, texture->width(), texture->height());
}

int CountVerticesReachedThroughOpening(const PaintableTexture& target, const PaintMask& mask,
                                       const std::vector<Vec2>& uvs, const Vec3 stream,
                                       const float reach) {
  const std::shared_ptr<Texture> texture = target.texture();
  MeshCollider* collider = target.gameObject().GetComponent<MeshCollider>();
  const Mesh* mesh = collider ? collider->collisionMesh() : nullptr;
  if (!texture || !mesh || glm::length(stream) <= 0.0f) return 0;
  const int w = texture->width();
  const int h = texture->height();
  const Vec3 along = glm::normalize(stream);
  const Transform& body = target.transform();
  const MaskSheet sheet = mask.Sheet();
  const Vec3 alongOnSheet = Vec3(sheet.toLocal * Vec4(along, 0.0f));
  if (std::abs(alongOnSheet.z) < 1e-6f) return 0;
  std::vector<uint32_t> reached;
  const size_t n = std::min(mesh->positions.size(), mesh->uvs.size());
  for (size_t i = 0; i < n; ++i) {
    const Vec3 point = body.TransformPoint(mesh->positions[i]);
    // The stream is looked at from just in front of the sheet: skin farther
    // back up the stream lies behind the bottle's nozzle.
    const float toSheet = Vec3(sheet.toLocal * Vec4(point, 1.0f)).z / alongOnSheet.z;
    if (!(toSheet > 0.0f)) continue;
    const float back = toSheet + kNozzleClearance;
    const Vec3 origin = point - along * back;
    if (!sheet.LetsThrough(point, origin)) continue;
    if (i < mesh->normals.size() && glm::dot(body.TransformDirection(mesh->normals[i]), along) >= 0)
      continue;
    // Skin in front of it along the stream takes the cream instead.
    RaycastHit hit;
    if (!collider->Raycast(Ray{origin, along}, back * 2, hit) ||
        glm::distance(hit.point, point) > reach)
      continue;
    reached.push_back(TexelAt(mesh->uvs[i], w, h));
  }
  std::sort(reached.begin(), reached.end());
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  return CountOn(reached, uvs, w, h);
}

}  // namespace suntan
