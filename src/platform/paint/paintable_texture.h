#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/paint/brush.h"
#include "platform/render/texture.h"

namespace suntan {

class SurfaceMap;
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
  friend class TexelSearch;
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

// PaintableTexture::TexelsUnder a slice at a time, for spreading it over
// frames: the same texels whatever the slices. It reads the target's
// placement and the sheet as they were when it began, so a sheet or body
// that moves since needs a new search.
class TexelSearch {
 public:
  TexelSearch() = default;
  TexelSearch(const PaintableTexture& target, const MaskSheet& sheet, float depth);
  // Tests up to `triangles` more of the triangles near the sheet; returns
  // whether every one has been.
  bool Advance(size_t triangles);
  bool done() const { return next_ >= nearby_.size(); }
  // The rest tested, the texels found: each once, ascending. Leaves the
  // search empty.
  std::vector<uint32_t> Finish();

 private:
  MaskSheet sheet_;
  float depth_ = 0.0f;
  std::shared_ptr<const SurfaceMap> surface_;
  int width_ = 0;
  int height_ = 0;
  Mat4 toWorld_{1.0f};
  Vec3 front_{0.0f};
  bool mirrored_ = false;
  std::vector<uint32_t> nearby_;
  size_t next_ = 0;
  std::vector<uint32_t> texels_;
};

}  // namespace suntan
