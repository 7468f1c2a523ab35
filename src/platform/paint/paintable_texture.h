#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/texture.h"

namespace suntan {

class SurfaceMap;
struct BrushStroke;
struct MaskSheet;
struct Mesh;

// Takes paint on an object with a mesh renderer and a mesh collider. On
// creation it puts a working copy of the renderer's main texture into the
// renderer's own material; that copy is what is drawn and what paint goes
// into. The unpainted texture is kept aside, so Clear() can go back to it
// exactly. A disabled or switched-off texture takes no paint.
class PaintableTexture : public Component {
 public:
  PaintableTexture();
  ~PaintableTexture() override;

  // The working copy; nullptr until the component is created in a live scene
  // (or when its renderer has no main texture).
  std::shared_ptr<Texture> texture() const { return texture_; }
  // A texture holding the current content, for reading at leisure. The
  // component keeps one such copy and fills it again when nobody else holds
  // it any more, so reading in a frame of play allocates nothing.
  std::shared_ptr<Texture> ReadableCopy() const;
  // Back to the unpainted texture, every texel exactly.
  void Clear();
  // For good: paint no longer reaches this texture.
  void SwitchOff() { switchedOff_ = true; }
  bool switched_off() const { return switchedOff_; }
  const Texture& unpainted() const;

  bool TakesPaint() const;
  // Paints the stroke when the texture takes paint; returns whether any
  // texel changed.
  bool Paint(const BrushStroke& stroke);
  // Paints whatever the component's state: for tools that measure content on
  // detached copies, after PrepareForPainting().
  bool PaintStroke(const BrushStroke& stroke);
  // The texels straight under the open part of `sheet` (up to `depth`, in
  // the sheet's units, behind its plane) that face its front, the local -Z
  // side: each index (y * width + x) once, ascending.
  std::vector<uint32_t> TexelsUnder(const MaskSheet& sheet, float depth) const;
  // Makes the working copy now, if the creation step has not.
  void PrepareForPainting();
  // Moves every texel at most `maxStep` (of 255) towards the unpainted
  // texture; returns whether any texel still differs afterwards.
  bool FadeTowardsUnpainted(int maxStep);

  void Awake() override;

  static std::vector<ContentFinding> Check(const PaintableTexture& paintable);
  static void Bind(TypeBuilder<PaintableTexture>&) {}

 private:
  void TakeRendererTexture();
  const SurfaceMap* Surface() const;
  void CoverStroke(const BrushStroke& stroke);
  bool BlendCoverage(const Color& color);

  std::shared_ptr<Texture> unpainted_;
  std::shared_ptr<Texture> texture_;
  // The mesh the surface map comes from; the map is asked of the mesh at the
  // first stroke, by when the worker has usually built it.
  std::shared_ptr<const Mesh> surfaceMesh_;
  mutable std::shared_ptr<const SurfaceMap> surface_;
  mutable std::shared_ptr<Texture> spareCopy_;
  // Per texel, the brush strength of the stroke being painted (0..255), and
  // the texels it touched.
  std::vector<uint8_t> coverage_;
  std::vector<uint32_t> touched_;
  std::vector<uint32_t> nearby_;  // triangles near the stroke
  bool switchedOff_ = false;
};

}  // namespace suntan
