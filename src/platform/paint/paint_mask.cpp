/*
 * Hands the enabled masks to the painting code as MaskSheet snapshots, drawn from a per-runtime
 * list that enabling and disabling keep up to date.
 */
#include "platform/paint/paint_mask.h"

#include "platform/core/transform.h"
#include "platform/render/enabled_components.h"

namespace suntan {

bool PaintMask::LetsThrough(const Vec3& surfacePoint, const Vec3& streamOrigin) const {
  return Sheet().LetsThrough(surfacePoint, streamOrigin);
}

// The sheet borrows the opening by raw pointer, so it must not outlive the picture; later moves of
// the mask do not reach it.
MaskSheet PaintMask::Sheet() const {
  return MaskSheet{transform().worldToLocalMatrix(), size, opening.get(), openWhereClear};
}

std::vector<MaskSheet> PaintMask::ActiveSheets(const Runtime& runtime) {
  std::vector<MaskSheet> sheets;
  for (const PaintMask* mask : EnabledComponents<PaintMask>::In(runtime))
    sheets.push_back(mask->Sheet());
  return sheets;
}

std::vector<ContentFinding> PaintMask::Check(const PaintMask& mask) {
  std::vector<ContentFinding> problems;
  if (!mask.opening)
    problems.push_back({SUNTAN_FIELD_OF(PaintMask, opening),
                        "a mask needs an opening picture (alpha above 0.5 is open)"});
  // Negated so that a NaN size is reported too.
  if (!(mask.size.x > 0.0f && mask.size.y > 0.0f))
    problems.push_back(
        {SUNTAN_FIELD_OF(PaintMask, size), "the sheet needs a width and a height above 0"});
  return problems;
}

void PaintMask::OnEnable() {
  EnabledComponents<PaintMask>::Of(runtime()).Add(this);
}

// Undoes OnEnable, so ActiveSheets does not meet a disabled mask.
void PaintMask::OnDisable() {
  EnabledComponents<PaintMask>::Of(runtime()).Remove(this);
}

}  // namespace suntan
