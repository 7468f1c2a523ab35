/*
 * Paints strokes given in world space into a texture by way of the mesh's texture coordinates. A
 * stroke takes two steps: CoverStroke notes the strongest brush amount for each texel reached in
 * coverage_ and lists the texel in touched_, then BlendCoverage mixes the colour in once per texel
 * and empties both again. TakeRendererTexture has to succeed first, since it makes the working
 * copy and the coverage buffer. TexelSearch walks triangles and texels in the same way without
 * painting, to find those under a mask's opening.
 */
#include "platform/paint/paintable_texture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/paint/brush.h"
#include "platform/paint/surface_map.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_renderer.h"

namespace suntan {
namespace {

// Rounds to the nearest step, so 0.5 becomes 128, and a strength below about 0.002 becomes 0.
uint8_t ToByte(const float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// Keeps a reference, so the stroke must outlive it. Direction and squared length are worked out
// once because ClosestAlong runs for each texel visited.
struct StrokeInWorld {
  const BrushStroke& stroke;
  Vec3 direction;
  float lengthSquared;

  explicit StrokeInWorld(const BrushStroke& s)
      : stroke(s), direction(s.to - s.from), lengthSquared(glm::dot(direction, direction)) {}

  // Where along the stroke (0..1) the brush comes closest to `point`.
  float ClosestAlong(const Vec3& point) const {
    // A dab has equal ends, and the division below would be 0 / 0.
    if (lengthSquared <= 0.0f) return 0.0f;
    // Projects the point onto the segment: from (0,0,0) to (4,0,0), the point (1,2,0) gives 4 / 16
    // = 0.25. Clamping to the ends gives the stroke round caps.
    return std::clamp(glm::dot(point - stroke.from, direction) / lengthSquared, 0.0f, 1.0f);
  }
};

// The texels whose square overlaps a triangle in texel space, each with its
// point on the triangle: barycentric weights taken at the texel centre and
// held to the triangle, so a texel cut by an edge takes the nearest point of
// the edge. Covering the overlapping texels, not only those whose centre is
// inside, keeps seams and vertices under their texel painted.
struct TexelRect {
  int x0, y0, x1, y1;  // inclusive
};

// The texels a brush swept from `from` to `to` can reach on a triangle: the
// map from the triangle's plane to its texels is affine, so the brush's
// reach in the plane maps to a box around the two ends' texels.
TexelRect ReachOnTriangle(const SurfaceMap::Triangle& triangle, const Vec3 world[3],
                          const Vec3& from, const Vec3& to, const float radius) {
  const Vec3 e1 = world[1] - world[0];
  const Vec3 e2 = world[2] - world[0];
  const float d11 = glm::dot(e1, e1);
  const float d12 = glm::dot(e1, e2);
  const float d22 = glm::dot(e2, e2);
  const float det = d11 * d22 - d12 * d12;
  const Vec2 f1 = triangle.texel[1] - triangle.texel[0];
  const Vec2 f2 = triangle.texel[2] - triangle.texel[0];
  // A triangle without area in the world has no such map. The last column before the first makes
  // the box empty, so nothing is visited.
  if (!(det > 0.0f)) return {0, 0, -1, -1};
  // gradA dotted with an offset from world[0] gives the weight of corner 1, and gradB that of
  // corner 2: gradA yields 1 for e1 and 0 for e2. Both lie in the triangle's plane, so the height
  // of a stroke end above the plane drops out.
  const Vec3 gradA = (e1 * d22 - e2 * d12) / det;
  const Vec3 gradB = (e2 * d11 - e1 * d12) / det;
  const auto texelOf = [&](const Vec3& p) {
    const Vec3 d = p - world[0];
    return triangle.texel[0] + f1 * glm::dot(gradA, d) + f2 * glm::dot(gradB, d);
  };
  // Each length is the greatest number of texels per world unit along that texture axis. At 100
  // across and 50 down, a radius of 0.2 reaches 20 by 10 texels.
  const Vec2 reach(radius * glm::length(gradA * f1.x + gradB * f2.x),
                   radius * glm::length(gradA * f1.y + gradB * f2.y));
  const Vec2 a = texelOf(from);
  const Vec2 b = texelOf(to);
  // One texel more on each side, because a texel can overlap the triangle with its centre outside,
  // and its point on the triangle then lies away from that centre.
  const Vec2 low = glm::min(a, b) - reach - Vec2(1.0f);
  const Vec2 high = glm::max(a, b) + reach + Vec2(1.0f);
  // Converting a float beyond the range of int is undefined, and a sliver triangle can give huge
  // values. The limit fits an int and is cut to the texture later.
  constexpr float kFar = 1e8f;
  return {static_cast<int>(std::clamp(std::floor(low.x), -kFar, kFar)),
          static_cast<int>(std::clamp(std::floor(low.y), -kFar, kFar)),
          static_cast<int>(std::clamp(std::floor(high.x), -kFar, kFar)),
          static_cast<int>(std::clamp(std::floor(high.y), -kFar, kFar))};
}

// Hands visit the texel and its three weights, which add up to 1. A texel on an edge shared by two
// triangles is visited for both, so callers must bear repeats: CoverStroke keeps the larger
// amount, and TexelSearch::Finish drops duplicates.
template <class Visit>
void ForEachTexelOf(const SurfaceMap::Triangle& triangle, const TexelRect& clip, const int width,
                    const int height, Visit&& visit) {
  const Vec2& a = triangle.texel[0];
  const Vec2& b = triangle.texel[1];
  const Vec2& c = triangle.texel[2];
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // Twice the signed area in the texture. Near 0 the triangle has collapsed to a line there, and
  // the weights would mean nothing.
  if (std::abs(area) < 1e-12f) return;
  // Makes the edge tests below positive inside for either winding, as mirrored texture coordinates
  // turn it round.
  const float sign = area > 0.0f ? 1.0f : -1.0f;
  const Vec2 corners[3] = {a, b, c};
  float slack[3];
  for (int e = 0; e < 3; ++e) {
    // Edge e lies opposite corner e, so the distance-like value from this edge serves as that
    // corner's weight.
    const Vec2 edge = corners[(e + 2) % 3] - corners[(e + 1) % 3];
    // The most the edge value can change between a texel's centre and its corners: an edge of (4,
    // 2) gives 3. A centre outside by no more than this still has its square touching the edge's
    // line.
    slack[e] = 0.5f * (std::abs(edge.x) + std::abs(edge.y));
  }
  const Vec2 low = glm::min(a, glm::min(b, c));
  const Vec2 high = glm::max(a, glm::max(b, c));
  const int x0 = std::max({0, clip.x0, static_cast<int>(std::floor(low.x - 0.5f))});
  const int y0 = std::max({0, clip.y0, static_cast<int>(std::floor(low.y - 0.5f))});
  const int x1 = std::min({width - 1, clip.x1, static_cast<int>(std::floor(high.x + 0.5f))});
  const int y1 = std::min({height - 1, clip.y1, static_cast<int>(std::floor(high.y + 0.5f))});
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      float weight[3];
      bool overlaps = true;
      for (int e = 0; e < 3 && overlaps; ++e) {
        const Vec2& from = corners[(e + 1) % 3];
        const Vec2& to = corners[(e + 2) % 3];
        const float side =
            sign * ((to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x));
        overlaps = side >= -slack[e];
        // Negative values become 0, and the division by total restores a sum of 1: 6, 4 and -1
        // become 0.6, 0.4 and 0, a point on the edge.
        weight[e] = std::max(side, 0.0f);
      }
      if (!overlaps) continue;
      const float total = weight[0] + weight[1] + weight[2];
      if (total <= 0.0f) continue;
      visit(x, y, Vec3(weight[0], weight[1], weight[2]) / total);
    }
  }
}

}  // namespace

PaintableTexture::PaintableTexture() = default;
PaintableTexture::~PaintableTexture() = default;

std::vector<ContentFinding> PaintableTexture::Check(const PaintableTexture& paintable) {
  const GameObject& object = paintable.gameObject();
  const MeshCollider* collider = object.GetComponent<MeshCollider>();
  const MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
  // Returns at once because the checks below read both components.
  if (!collider || !renderer)
    return {
        {"PaintableTexture", "", "needs a mesh renderer and a mesh collider on the same object"}};
  std::vector<ContentFinding> problems;
  const Material* material = renderer->sharedMaterial();
  if (!material || !material->mainTexture)
    problems.push_back(
        {"PaintableTexture", "", "the renderer's first material has no texture to paint"});
  const Mesh* mesh = collider->collisionMesh();
  if (!mesh) {
    problems.push_back({"PaintableTexture", "", "the mesh collider has no mesh"});
  } else if (mesh->uvs.size() != mesh->positions.size()) {
    problems.push_back({"PaintableTexture", "",
                        "mesh '" + mesh->name + "' has no texture coordinates to paint by"});
  }
  return problems;
}

void PaintableTexture::Awake() {
  PrepareForPainting();
}

// Does nothing once there is a working copy, so repeated calls keep the paint. After a failure
// texture_ is still null, and the next call tries again.
void PaintableTexture::PrepareForPainting() {
  if (!texture_) TakeRendererTexture();
}

void PaintableTexture::TakeRendererTexture() {
  MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
  const Material* shared = renderer ? renderer->sharedMaterial() : nullptr;
  if (!shared || !shared->mainTexture) {
    Log::Error("PaintableTexture on '" + gameObject().path() +
               "': the renderer has no main texture to paint");
    return;
  }
  // The asset itself is the unpainted texture: paint goes only into the
  // working copy, and nothing else writes a loaded texture.
  unpainted_ = shared->mainTexture;
  texture_ = unpainted_->ReadableCopy();
  texture_->set_name(unpainted_->name() + " (painted)");
  renderer->material()->mainTexture = texture_;
  // One byte per texel, where 0 means not touched by the current stroke. CoverStroke relies on
  // that to list a texel once.
  coverage_.assign(static_cast<size_t>(texture_->width()) * texture_->height(), 0);

  const MeshCollider* collider = gameObject().GetComponent<MeshCollider>();
  // The collider's mesh comes first because the streams find their hit points on the collider. The
  // renderer's mesh serves when there is none.
  surfaceMesh_ = collider && collider->mesh ? collider->mesh : renderer->mesh;
  if (surfaceMesh_) SurfaceMap::Prepare(*surfaceMesh_, texture_->width(), texture_->height());
}

// Fetched at first use and then kept. Null while there is no mesh or no working copy, so callers
// must test it.
const SurfaceMap* PaintableTexture::Surface() const {
  if (!surface_ && surfaceMesh_ && texture_)
    surface_ = SurfaceMap::Of(*surfaceMesh_, texture_->width(), texture_->height());
  return surface_.get();
}

std::shared_ptr<Texture> PaintableTexture::ReadableCopy() const {
  assert(texture_ && "a paintable texture is read only after its creation step");
  // A use count of 1 means that no caller still holds the copy given out before, so it can be
  // overwritten. A caller that keeps its copy makes the next call allocate a new one.
  if (spareCopy_ && spareCopy_.use_count() == 1 && texture_->CopyInto(*spareCopy_))
    return spareCopy_;
  spareCopy_ = texture_->ReadableCopy();
  return spareCopy_;
}

const Texture& PaintableTexture::unpainted() const {
  assert(unpainted_ && "a paintable texture is read only after its creation step");
  return *unpainted_;
}

void PaintableTexture::Clear() {
  if (!texture_) return;
  const size_t rowBytes = static_cast<size_t>(texture_->width()) * 4;
  for (int y = 0; y < texture_->height(); ++y) {
    const uint8_t* original = unpainted_->data() + rowBytes * y;
    // Comparing first leaves rows without paint unwritten, so they need not be sent to the GPU
    // again.
    if (std::memcmp(texture_->data() + rowBytes * y, original, rowBytes) != 0)
      std::memcpy(texture_->mutable_row(y), original, rowBytes);
  }
  texture_->Apply();
}

bool PaintableTexture::TakesPaint() const {
  return texture_ && !switchedOff_ && isActiveAndEnabled() && Surface();
}

bool PaintableTexture::Paint(const BrushStroke& stroke) {
  return TakesPaint() && PaintStroke(stroke);
}

// Leaves out the enabled and switchedOff_ tests that Paint makes, so objects that never run can be
// painted too. The texture and surface tests must stay ahead of CoverStroke, which uses both
// unchecked. True when at least one texel changed.
bool PaintableTexture::PaintStroke(const BrushStroke& stroke) {
  if (!texture_ || !Surface() || stroke.brush.radius <= 0.0f) return false;
  CoverStroke(stroke);
  return BlendCoverage(stroke.brush.color);
}

std::vector<uint32_t> PaintableTexture::TexelsUnder(const MaskSheet& sheet,
                                                    const float depth) const {
  return TexelSearch(*this, sheet, depth).Finish();
}

// Transforms are captured here, so slices made over several frames all measure the same placement.
// The sheet's picture is held by a bare pointer and must live until the search is finished.
// Without a texture or surface the triangle list stays empty, and so does the result.
TexelSearch::TexelSearch(const PaintableTexture& target, const MaskSheet& sheet, const float depth)
    : sheet_(sheet), depth_(depth) {
  // Called before surface_ is copied below, because this call is what fills it.
  const SurfaceMap* surface = target.Surface();
  const std::shared_ptr<Texture> texture = target.texture();
  if (!texture || !surface) return;
  surface_ = target.surface_;
  width_ = texture->width();
  height_ = texture->height();
  toWorld_ = target.transform().localToWorldMatrix();
  // Takes the box under the sheet, from its plane down to depth, into the object's space, where
  // the triangles are stored. The bounds of its eight corners enclose it at any rotation; Advance
  // turns away the surplus triangles.
  const Mat4 sheetToObject = target.transform().worldToLocalMatrix() * glm::inverse(sheet.toLocal);
  Vec3 low(std::numeric_limits<float>::max());
  Vec3 high(-std::numeric_limits<float>::max());
  for (const float x : {-0.5f, 0.5f})
    for (const float y : {-0.5f, 0.5f})
      for (const float z : {0.0f, depth}) {
        const Vec3 corner = Vec3(sheetToObject * Vec4(x * sheet.size.x, y * sheet.size.y, z, 1));
        low = glm::min(low, corner);
        high = glm::max(high, corner);
      }
  surface->TrianglesNear(low, high, nearby_);
  mirrored_ = glm::determinant(glm::mat3(toWorld_)) < 0.0f;
  // The sheet's front, in world space.
  front_ = glm::normalize(Vec3(glm::inverse(sheet.toLocal) * Vec4(0, 0, -1, 0)));
}

// Handles up to the given number of further triangles and keeps its place in next_, so the work
// can be spread over several calls.
bool TexelSearch::Advance(const size_t triangles) {
  const Mat4& worldToSheet = sheet_.toLocal;
  const TexelRect whole{0, 0, width_ - 1, height_ - 1};
  const Vec2 half = sheet_.size / 2.0f;
  const float depth = depth_;
  // The inner min keeps the sum from wrapping round when a caller passes a huge count. With 10
  // triangles, next_ at 8 and 5 asked for, it ends at 10.
  const size_t end = std::min(nearby_.size(), next_ + std::min(triangles, nearby_.size()));
  for (; next_ < end; ++next_) {
    const SurfaceMap::Triangle& triangle = surface_->triangles()[nearby_[next_]];
    Vec3 world[3];
    Vec3 onSheet[3];
    for (int k = 0; k < 3; ++k) {
      world[k] = Vec3(toWorld_ * Vec4(triangle.corner[k], 1.0f));
      onSheet[k] = Vec3(worldToSheet * Vec4(world[k], 1.0f));
    }
    Vec3 normal = glm::cross(world[1] - world[0], world[2] - world[0]);
    if (mirrored_) normal = -normal;
    // Drops triangles that face away from the sheet's front or stand edge-on to it, and those
    // without area.
    if (glm::dot(normal, front_) <= 0.0f) continue;
    const Vec3 least = glm::min(onSheet[0], glm::min(onSheet[1], onSheet[2]));
    const Vec3 most = glm::max(onSheet[0], glm::max(onSheet[1], onSheet[2]));
    // Cheap rejection before going through texels. The far edges count as outside, as they do in
    // OpenAt.
    if (most.z <= 0.0f || least.z > depth || most.x < -half.x || least.x >= half.x ||
        most.y < -half.y || least.y >= half.y)
      continue;
    // The map from the triangle to the sheet's frame is affine.
    ForEachTexelOf(triangle, whole, width_, height_, [&](int x, int y, const Vec3& weight) {
      const Vec3 at = onSheet[0] * weight.x + onSheet[1] * weight.y + onSheet[2] * weight.z;
      // A triangle may pass the bounds test above and still run out of the depth range, so each
      // texel is tested too.
      if (at.z <= 0.0f || at.z > depth) return;
      if (sheet_.OpenAt(at.x, at.y)) texels_.push_back(static_cast<uint32_t>(y) * width_ + x);
    });
  }
  return done();
}

// Does whatever triangles remain, then sorts so that unique can drop texels found through more
// than one triangle. The search is left empty: a second call returns nothing.
std::vector<uint32_t> TexelSearch::Finish() {
  Advance(nearby_.size());
  std::sort(texels_.begin(), texels_.end());
  texels_.erase(std::unique(texels_.begin(), texels_.end()), texels_.end());
  nearby_.clear();
  next_ = 0;
  return std::exchange(texels_, {});
}

void PaintableTexture::CoverStroke(const BrushStroke& stroke) {
  const Transform& placement = transform();
  const Mat4 toWorld = placement.localToWorldMatrix();
  const Mat4 toLocal = placement.worldToLocalMatrix();
  const float radius = stroke.brush.radius;
  // A world radius measured in the object's units: the longest it can get.
  const Vec3 scale = glm::abs(placement.lossyScale());
  // The smallest scale makes the local radius large enough in all directions: scales of 2, 1 and
  // 0.5 turn a world radius of 0.1 into 0.2. The lower bound avoids dividing by 0 for a flattened
  // object.
  const float smallestScale = std::max(std::min({scale.x, scale.y, scale.z}), 1e-6f);
  const float localRadius = radius / smallestScale;
  const Vec3 localFrom = Vec3(toLocal * Vec4(stroke.from, 1.0f));
  const Vec3 localTo = Vec3(toLocal * Vec4(stroke.to, 1.0f));
  surface_->TrianglesNear(glm::min(localFrom, localTo) - Vec3(localRadius),
                          glm::max(localFrom, localTo) + Vec3(localRadius), nearby_);
  // Mirrored placements turn the winding round.
  const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0.0f;
  const StrokeInWorld path(stroke);
  const int width = texture_->width();
  for (const uint32_t index : nearby_) {
    const SurfaceMap::Triangle& triangle = surface_->triangles()[index];
    Vec3 world[3];
    for (int k = 0; k < 3; ++k) world[k] = Vec3(toWorld * Vec4(triangle.corner[k], 1.0f));
    Vec3 normal = glm::cross(world[1] - world[0], world[2] - world[0]);
    if (mirrored) normal = -normal;
    const TexelRect reach = ReachOnTriangle(triangle, world, stroke.from, stroke.to, radius);
    ForEachTexelOf(
        triangle, reach, width, texture_->height(), [&](int x, int y, const Vec3& weight) {
          const Vec3 point = world[0] * weight.x + world[1] * weight.y + world[2] * weight.z;
          const float along = path.ClosestAlong(point);
          const float distance = glm::length(point - (stroke.from + path.direction * along));
          const float strength = BrushStrength(stroke.brush, distance);
          if (strength <= 0.0f) return;
          // The stream's position at the moment the brush passed this point, so that a moving
          // stream is tested against the masks from the right side.
          const Vec3 origin = Lerp(stroke.fromOrigin, stroke.toOrigin, along);
          // Surface turned away from the stream takes no paint. Without this, the far side of a
          // thin body would be painted wherever it lies within the radius.
          if (glm::dot(normal, origin - point) <= 0.0f) return;
          for (const MaskSheet& sheet : stroke.masks)
            if (!sheet.LetsThrough(point, origin)) return;
          const uint8_t amount = ToByte(strength);
          // An amount of 0 must not be stored: the texel would look untouched and be listed again
          // at the next visit.
          if (amount == 0) return;
          const uint32_t texel = static_cast<uint32_t>(y) * width + x;
          if (coverage_[texel] == 0) touched_.push_back(texel);
          // The maximum, not a sum, so a texel visited for two triangles isn't painted twice:
          // amounts of 100 and 180 leave 180.
          coverage_[texel] = std::max(coverage_[texel], amount);
        });
  }
}

bool PaintableTexture::BlendCoverage(const Color& color) {
  const uint8_t target[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  const int width = texture_->width();
  bool changed = false;
  // Index order is row order, so the texture is gone through from front to back.
  std::sort(touched_.begin(), touched_.end());
  for (const uint32_t texel : touched_) {
    const int amount = coverage_[texel];
    // Zeroed before the early continue below, so that the next stroke finds the buffer empty.
    coverage_[texel] = 0;
    const int x = static_cast<int>(texel % width);
    const int y = static_cast<int>(texel / width);
    const uint8_t* current = texture_->data() + static_cast<size_t>(texel) * 4;
    uint8_t blended[4];
    for (int c = 0; c < 4; ++c) {
      const int delta = target[c] - current[c];
      // Integer division cuts towards 0, so adding 127 with delta's sign rounds to the nearest
      // step. From 100 to 200 at amount 128 it gives 12927 / 255 = 50, so 150; at 255 the target
      // is hit exactly.
      blended[c] =
          static_cast<uint8_t>(current[c] + (delta * amount + (delta > 0 ? 127 : -127)) / 255);
    }
    // Rounding can leave the colour as it was: a delta of 1 needs an amount of at least 128 to
    // move. Such texels cause no write and don't count as a change.
    if (std::memcmp(blended, current, 4) == 0) continue;
    std::memcpy(texture_->mutable_row(y) + static_cast<size_t>(x) * 4, blended, 4);
    changed = true;
  }
  touched_.clear();
  if (changed) texture_->Apply();
  return changed;
}

// Moves each channel by at most maxStep, which must not be negative, as clamp needs ordered
// bounds. Returns whether paint is left.
bool PaintableTexture::FadeTowardsUnpainted(const int maxStep) {
  if (!texture_) return false;
  const size_t rowBytes = static_cast<size_t>(texture_->width()) * 4;
  bool stillPainted = false;
  for (int y = 0; y < texture_->height(); ++y) {
    const uint8_t* original = unpainted_->data() + rowBytes * y;
    if (std::memcmp(texture_->data() + rowBytes * y, original, rowBytes) == 0) continue;
    uint8_t* row = texture_->mutable_row(y);
    bool rowDiffers = false;
    for (size_t i = 0; i < rowBytes; ++i) {
      // The clamp keeps a channel from overshooting: with steps of 60, a 50 whose original is 200
      // goes to 110, 170 and then exactly 200.
      const int delta = std::clamp(original[i] - row[i], -maxStep, maxStep);
      row[i] = static_cast<uint8_t>(row[i] + delta);
      rowDiffers |= row[i] != original[i];
    }
    stillPainted |= rowDiffers;
  }
  texture_->Apply();
  return stillPainted;
}

}  // namespace suntan
