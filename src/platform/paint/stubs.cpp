// Placeholder bodies so the declarations build; the painting lands next.
#include "platform/paint/brush.h"
#include "platform/paint/gradual_fade.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/paint/paintable_texture.h"

namespace suntan {

// Empty here; the code in this file never looks inside it.
class SurfaceMap {};

// Zero at any distance, so a brush has no strength anywhere.
float BrushStrength(const Brush&, float) {
  return 0.0f;
}

PaintableTexture::PaintableTexture() = default;
PaintableTexture::~PaintableTexture() = default;
std::unique_ptr<Texture> PaintableTexture::ReadableCopy() const {
  return texture_ ? texture_->ReadableCopy() : nullptr;
}
void PaintableTexture::Clear() {}
// Agrees with Paint below, which reports that no texel changed.
bool PaintableTexture::TakesPaint() const {
  return false;
}
bool PaintableTexture::Paint(const BrushStroke&) {
  return false;
}
// False means nothing is left to fade, so a caller repeating until then stops after one call.
bool PaintableTexture::FadeTowardsUnpainted(int) {
  return false;
}
void PaintableTexture::Awake() {}

void PaintStream::OnDisable() {}
void PaintStream::Update() {}

// Nothing gets through, whatever the two vectors are.
bool PaintMask::LetsThrough(const Vec3&, const Vec3&) const {
  return false;
}
void PaintMask::OnEnable() {}
void PaintMask::OnDisable() {}

void GradualFade::Update() {}

}  // namespace suntan
