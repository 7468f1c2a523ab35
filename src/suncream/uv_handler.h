#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/texture.h"

namespace suntan {
class PaintableTexture;
class PaintMask;
struct Mesh;
}  // namespace suntan

namespace suntan::game {

class StencilController;
struct Stencil;

// The texels that have shown cream during the level: 1025 x 1025 cells for
// texel coordinates 0..1024 on both axes, only ever set.
class WhiteGrid {
 public:
  static constexpr int kSide = 1025;

  bool at(int x, int y) const { return cells_[Index(x, y)] != 0; }
  void Set(int x, int y) { cells_[Index(x, y)] = 1; }
  // Row y, cells x = 0..1024, for the scans that go a row at a time.
  const uint8_t* row(int y) const { return &cells_[Index(0, y)]; }
  uint8_t* mutable_row(int y) { return &cells_[Index(0, y)]; }

 private:
  static size_t Index(int x, int y) { return static_cast<size_t>(y) * kSide + x; }
  std::vector<uint8_t> cells_ = std::vector<uint8_t>(static_cast<size_t>(kSide) * kSide, 0);
};

// The reveal's rule, which the reference bake draws by too: the texels of
// `painted` that show cream are set in `grid`, and the tan gives every texel
// set there `creamed` and every other `tanned`.
void RecordCreamedTexels(const Texture& painted, WhiteGrid& grid);
void RevealTan(Texture& texture, const WhiteGrid& grid, const Color& creamed, const Color& tanned);
// The skin's own colour as the measurement and the reveal take it: the texel
// under the first vertex of `mesh`, which has texture coordinates.
Color SkinColor(const Texture& unpainted, const Mesh& mesh);

// On the character's painted mesh: measures how much of the laid stencil's
// opening has been creamed (the progress slider), records the creamed skin
// after every stencil and reveals the tan at the end of the level.
class UVHandler : public Component {
 public:
  Ref<PaintableTexture> paintableTexture;
  bool isSkinnedMesh = true;
  std::vector<Vec2> uvCoords;
  int toleranceUVCoord = 0;
  int remainedUV = 0;
  std::shared_ptr<Texture> myTexture2D;
  Color initialColor = Color::White();
  bool painted = false;
  int startedUVCount = 0;
  // The stencil being creamed; its record receives paintedUVCount.
  Ref<StencilController> currentStencil;
  Color targetColor = Color::White();
  WhiteGrid whiteUVs;
  // Vertex look-ups between frame waits; the game scene raises it so that a
  // pass over a 20,000-vertex body takes a few frames, not hundreds.
  int lookUpsPerWait = 50;

  void Start() override;

  // Starts a new measurement for currentStencil.
  void CheckTexture();
  // Ends the running measurement at once, without its ending steps.
  void StopCheckTexture();
  void SetPaintedPercent();
  // The bar is full and the stencil goes: the cream settles under its whole
  // opening, so the next record takes the opening's shape, clean.
  void SettleCream(PaintMask& stencilMask);
  // Records the creamed texels; takes one frame.
  Routine CheckTextureCo();
  // Repaints the body from the record four rows a frame, then finishes the level.
  Routine ShowBodyTattoo();

  // The mesh whose texture coordinates are measured.
  const Mesh* PaintedMesh() const;

  static void Bind(TypeBuilder<UVHandler>& b) {
    SUNTAN_FIELD(b, isSkinnedMesh);
    SUNTAN_FIELD(b, toleranceUVCoord);
    SUNTAN_FIELD(b, targetColor);
    SUNTAN_FIELD(b, remainedUV);
    SUNTAN_FIELD(b, painted);
    SUNTAN_FIELD(b, startedUVCount);
    SUNTAN_FIELD(b, initialColor);
    SUNTAN_FIELD(b, lookUpsPerWait);
    SUNTAN_METHOD(b, CheckTexture);
    SUNTAN_METHOD(b, StopCheckTexture);
  }

 private:
  Routine CheckTextureCoRef();
  Stencil* CurrentStencilRecord() const;
  void ReleaseUnusedAssets();

  RoutineHandle checkTextureCoRef_;
  // The texels under the opening that the next record settles, ascending.
  std::vector<uint32_t> settledTexels_;
  // The texels under the laid stencil's opening, found once where it lies:
  // a slice a frame while it is creamed, the rest when the bar fills.
  const std::vector<uint32_t>& OpeningUnder(PaintMask& stencilMask);
  Routine FindOpeningCo();
  bool SearchingUnder(const PaintMask& stencilMask) const;
  void StartOpeningSearch(PaintMask& stencilMask);
  PaintMask* LaidMask() const;
  Mat4 BodyPlacement() const;
  RoutineHandle findOpeningCo_;
  Ref<PaintMask> openingMask_;
  Mat4 openingSheet_{0.0f};
  Vec2 openingSize_{0.0f};
  const Texture* openingPicture_ = nullptr;
  Mat4 openingBody_{0.0f};
  std::optional<TexelSearch> openingSearch_;
  std::vector<uint32_t> opening_;
};

}  // namespace suntan::game
