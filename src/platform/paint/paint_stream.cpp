/*
 * Casts a ray along the object's up axis at each update and paints from the previous hit to the
 * new one on the first surface that takes paint. last_ carries the hit between updates; a miss,
 * another target or being disabled breaks the stroke, so no paint is drawn across the gap.
 */
#include "platform/paint/paint_stream.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/paint/brush.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/physics/physics.h"

namespace suntan {

std::vector<ContentFinding> PaintStream::Check(const PaintStream& stream) {
  std::vector<ContentFinding> problems;
  if (!(stream.radius > 0.0f))
    problems.push_back({SUNTAN_FIELD_OF(PaintStream, radius),
                        "a stream needs a brush radius above 0 (world units)"});
  if (!(stream.maxDistance > 0.0f))
    problems.push_back(
        {SUNTAN_FIELD_OF(PaintStream, maxDistance), "a stream needs a reach above 0"});
  if (!(stream.softness >= 0.0f && stream.softness <= 1.0f))
    problems.push_back({SUNTAN_FIELD_OF(PaintStream, softness),
                        "the edge softness is a share of the radius, 0 to 1"});
  return problems;
}

void PaintStream::OnDisable() {
  last_.reset();
}

void PaintStream::Update() {
  const Vec3 origin = transform().position();
  const Ray ray{origin, glm::normalize(transform().up())};
  PaintableTexture* target = nullptr;
  Vec3 point(0.0f);
  // Sheets and other colliders between the stream and the paintable surface
  // do not stop the spray; masks decide what gets through a sheet.
  for (const RaycastHit& hit : Physics::RaycastAll(runtime(), ray, maxDistance)) {
    PaintableTexture* paintable = hit.gameObject->GetComponent<PaintableTexture>();
    // Taking the first match relies on RaycastAll giving its hits nearest first.
    if (paintable && paintable->TakesPaint()) {
      target = paintable;
      point = hit.point;
      break;
    }
  }
  if (!target || radius <= 0.0f) {
    last_.reset();
    return;
  }
  // After a break the stroke begins and ends at the same point, which paints one round dab.
  const bool continues = last_ && last_->target.get() == target;
  BrushStroke stroke;
  stroke.brush = Brush{radius, color, softness};
  stroke.from = continues ? last_->point : point;
  stroke.fromOrigin = continues ? last_->origin : origin;
  stroke.to = point;
  stroke.toOrigin = origin;
  stroke.masks = PaintMask::ActiveSheets(runtime());
  target->Paint(stroke);
  // Kept whether or not Paint changed a texel, so a stroke held back by a mask goes on without a
  // gap once it reaches the opening.
  last_ = LastHit{target, point, origin};
}

}  // namespace suntan
