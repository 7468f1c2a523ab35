#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/paint/brush.h"
#include "platform/render/texture.h"

namespace suntan {

// A sheet that paint gets through only at its opening. The sheet is the
// rectangle `size` in the object's local XY plane, centred on its origin (the
// plane of the stencil quads); the opening picture covers it with u along +X
// and v along +Y, and a texel whose alpha is above 0.5 is open. While a mask
// is enabled on an active object, paint reaches a surface point only when the
// line from the point back to the stream crosses its sheet at an open texel.
class PaintMask : public Component {
 public:
  std::shared_ptr<Texture> opening;
  Vec2 size{0.16f, 0.16f};
  // The picture is the sheet's own, its hole clear: open where alpha is 0.5
  // or below.
  bool openWhereClear = false;

  // Whether the segment from `surfacePoint` to `streamOrigin` (world space)
  // passes the sheet through its opening.
  bool LetsThrough(const Vec3& surfacePoint, const Vec3& streamOrigin) const;
  // The sheet where it is now, for the strokes of this frame.
  MaskSheet Sheet() const;
  // The sheets of the masks enabled on active objects.
  static std::vector<MaskSheet> ActiveSheets(const Runtime& runtime);

  void OnEnable() override;
  void OnDisable() override;

  static std::vector<ContentFinding> Check(const PaintMask& mask);
  static void Bind(TypeBuilder<PaintMask>& b) {
    SUNTAN_FIELD(b, opening);
    SUNTAN_FIELD(b, size);
    SUNTAN_FIELD(b, openWhereClear);
  }
};

}  // namespace suntan
