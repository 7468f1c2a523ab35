#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan {

class PaintableTexture;

// Sprays while enabled: each frame a ray from the object along its up axis
// (+Y) finds the nearest paintable surface, and a round brush paints the
// segment between last frame's hit and this frame's, so a fast stroke leaves
// no gap. The brush is measured in world units on the surface, not in the
// texture.
class PaintStream : public Component {
 public:
  float radius = 0.0f;  // world units
  Color color = Color::White();
  float softness = 0.0f;  // share of the radius over which the edge fades out
  float maxDistance = 2.0f;

  void OnDisable() override;
  void Update() override;

  static std::vector<ContentFinding> Check(const PaintStream& stream);
  static void Bind(TypeBuilder<PaintStream>& b) {
    SUNTAN_FIELD(b, radius);
    SUNTAN_FIELD(b, color);
    SUNTAN_FIELD(b, softness);
    SUNTAN_FIELD(b, maxDistance);
  }

 private:
  struct LastHit {
    Ref<PaintableTexture> target;
    Vec3 point{0.0f};   // world space
    Vec3 origin{0.0f};  // where the stream was
  };
  std::optional<LastHit> last_;
};

}  // namespace suntan
