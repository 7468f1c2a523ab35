#include "suncream/uv_handler.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "flow/level_now.h"
#include "flow/services.h"
#include "platform/content/asset_store.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/paint/opening_spray.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/paint/texel_scan.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "stencils/stencil_controller.h"

namespace suntan::game {
namespace {

constexpr float kPassPause = 0.1f;
constexpr float kSnapAbove = 0.95f;
constexpr float kWhiteChannel = 0.9f;
constexpr int kRevealRowsPerFrame = 4;
// A body's opening search meets about 3,000 triangles: at this many a frame
// it is done in a dozen frames of creaming, each slice well under a
// millisecond, long before the bar fills.
constexpr size_t kOpeningTrianglesPerFrame = 256;
constexpr float kEqualColorDistance = 1e-10f;

bool SameColor(const Color& a, const Color& b) {
  const float dr = a.r - b.r;
  const float dg = a.g - b.g;
  const float db = a.b - b.b;
  const float da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < kEqualColorDistance;
}

// The smallest 8-bit channel that reads as at least 0.9.
uint8_t WhiteChannelByte() {
  int byte = 0;
  while (static_cast<float>(byte) / 255.0f < kWhiteChannel) ++byte;
  return static_cast<uint8_t>(byte);
}

bool IsWhite(const uint8_t* texel, const uint8_t white) {
  return texel[0] >= white && texel[1] >= white && texel[2] >= white;
}

// Reads clamp to the edge, as the texture's own reads do: on a texture
// narrower than the square the last column stands for the rest of the row.
void RecordWhiteRow(const Texture& texture, const int y, uint8_t* cells) {
  static const uint8_t white = WhiteChannelByte();
  const int sourceY = std::min(y, texture.height() - 1);
  const uint8_t* texels = texture.data() + static_cast<size_t>(sourceY) * texture.width() * 4;
  const int inside = std::min(WhiteGrid::kSide, texture.width());
  MarkTexelsAtLeast(texels, inside, white, cells);
  if (inside < WhiteGrid::kSide && IsWhite(texels + static_cast<size_t>(inside - 1) * 4, white))
    std::fill(cells + inside, cells + WhiteGrid::kSide, uint8_t{1});
}

// A record where the opening settled: the opening goes in whole, cream
// beside it is left out (a sheet standing off a curved body lets the slanted
// stream through a little aside), and the skin's own white texels go in as
// always.
void RecordSettledRow(const Texture& texture, const Texture& unpainted, const int y,
                      const std::vector<uint32_t>& opening, uint8_t* cells) {
  uint8_t row[WhiteGrid::kSide] = {};
  RecordWhiteRow(texture, y, row);
  const int width = texture.width();
  const int sourceY = std::min(y, texture.height() - 1);
  const int inside = std::min(WhiteGrid::kSide, width);
  const size_t rowStart = static_cast<size_t>(sourceY) * width;
  for (int x = 0; x < inside; ++x) {
    const size_t at = (rowStart + x) * 4;
    if (row[x] && std::memcmp(texture.data() + at, unpainted.data() + at, 4) != 0) row[x] = 0;
  }
  const auto first = std::lower_bound(opening.begin(), opening.end(), rowStart);
  const auto last = std::lower_bound(first, opening.end(), rowStart + width);
  for (auto texel = first; texel != last; ++texel) {
    const size_t x = *texel - rowStart;
    if (x < static_cast<size_t>(inside)) row[x] = 1;
  }
  std::fill(row + inside, row + WhiteGrid::kSide, row[inside - 1]);
  for (int x = 0; x < WhiteGrid::kSide; ++x) cells[x] |= row[x];
}

struct Rgba8 {
  uint8_t bytes[4];
};

Rgba8 ToRgba8(const Color& color) {
  const Texture texel(1, 1, color);
  const uint8_t* p = texel.data();
  return {{p[0], p[1], p[2], p[3]}};
}

// Writes outside the texture do nothing, as SetPixel's do.
void RevealRow(Texture& texture, const int y, const uint8_t* cells, const Rgba8& creamed,
               const Rgba8& tanned) {
  if (y >= texture.height()) return;
  uint8_t* texels = texture.mutable_row(y);
  const int lastX = std::min(WhiteGrid::kSide, texture.width()) - 1;
  for (int x = lastX; x >= 0; --x) {
    const Rgba8& color = cells[x] ? creamed : tanned;
    std::copy(color.bytes, color.bytes + 4, texels + static_cast<size_t>(x) * 4);
  }
}

}  // namespace

void RecordCreamedTexels(const Texture& painted, WhiteGrid& grid) {
  for (int y = 0; y < WhiteGrid::kSide; ++y) RecordWhiteRow(painted, y, grid.mutable_row(y));
}

void RevealTan(Texture& texture, const WhiteGrid& grid, const Color& creamed, const Color& tanned) {
  const Rgba8 creamedBytes = ToRgba8(creamed);
  const Rgba8 tannedBytes = ToRgba8(tanned);
  for (int y = 0; y < WhiteGrid::kSide; ++y)
    RevealRow(texture, y, grid.row(y), creamedBytes, tannedBytes);
}

Color SkinColor(const Texture& unpainted, const Mesh& mesh) {
  return unpainted.GetPixelUV(mesh.uvs[0].x, mesh.uvs[0].y);
}

void UVHandler::Start() {
  paintableTexture = gameObject().GetComponent<PaintableTexture>();
  const Mesh* mesh = PaintedMesh();
  if (!mesh || mesh->uvs.empty() || !paintableTexture) {
    Log::Error("UVHandler on '" + gameObject().path() +
               "' needs a paintable texture and a mesh with texture coordinates");
    return;
  }
  uvCoords = mesh->uvs;
  remainedUV = static_cast<int>(uvCoords.size());
  myTexture2D = paintableTexture->ReadableCopy();
  initialColor = SkinColor(*myTexture2D, *mesh);
  ReleaseUnusedAssets();
  myTexture2D.reset();
}

void UVHandler::CheckTexture() {
  painted = false;
  const Mesh* mesh = PaintedMesh();
  uvCoords = mesh ? mesh->uvs : std::vector<Vec2>{};
  startedUVCount = static_cast<int>(uvCoords.size());
  StopRoutine(checkTextureCoRef_);
  checkTextureCoRef_ = StartRoutine(CheckTextureCoRef());
  StopRoutine(findOpeningCo_);
  findOpeningCo_ = StartRoutine(FindOpeningCo());
}

void UVHandler::StopCheckTexture() {
  painted = true;
  StopRoutine(checkTextureCoRef_);
  StopRoutine(findOpeningCo_);
}

// The stencil lies still from the moment it is laid until the full bar sends
// it on, so the opening under it is found a slice a frame meanwhile. A sheet
// still being dragged is not searched: the search starts once it has kept
// its place for a frame, and again whenever it moves.
Routine UVHandler::FindOpeningCo() {
  const PaintMask* seenMask = nullptr;
  Mat4 seenSheet{0.0f};
  while (!painted) {
    PaintMask* mask = LaidMask();
    if (mask && !SearchingUnder(*mask)) {
      const Mat4 sheet = mask->Sheet().toLocal;
      if (mask == seenMask && sheet == seenSheet) StartOpeningSearch(*mask);
      seenMask = mask;
      seenSheet = sheet;
    } else if (mask && openingSearch_ && openingSearch_->Advance(kOpeningTrianglesPerFrame)) {
      opening_ = openingSearch_->Finish();
      openingSearch_.reset();
    }
    co_await NextFrame{};
  }
}

// A pass reads the live painted texture: it allocates nothing, and paint
// only ever adds to what a pass could find. A vertex found painted leaves
// the list for good, so a pass looks only at the vertices still unpainted.
// The list is compacted in place: [0, kept) stays, [kept, next) was found
// painted, and the gap is closed before every wait so the list is whole
// whenever others run. The slider is set once before each wait: between
// waits nothing else runs, so setting it per vertex would show nothing more.
Routine UVHandler::CheckTextureCoRef() {
  const int perWait = std::max(1, lookUpsPerWait);
  while (!painted) {
    if (!paintableTexture) co_return;
    const std::shared_ptr<const Texture> live = paintableTexture->texture();
    if (!live) co_return;
    size_t kept = 0;
    size_t next = 0;
    int lookUps = 0;
    while (next < uvCoords.size()) {
      const Vec2 uv = uvCoords[next++];
      const bool changed = !SameColor(live->GetPixelUV(uv.x, uv.y), initialColor);
      if (!changed) uvCoords[kept++] = uv;
      remainedUV = static_cast<int>(uvCoords.size() - (next - kept));
      // The design's counter: the index of the entry just looked at, one
      // less when that entry left the list.
      const int i = static_cast<int>(kept) - 1;
      if ((i >= 0 && i % perWait == 0) || ++lookUps >= perWait) {
        uvCoords.erase(uvCoords.begin() + kept, uvCoords.begin() + next);
        next = kept;
        lookUps = 0;
        SetPaintedPercent();
        co_await NextFrame{};
      }
    }
    uvCoords.erase(uvCoords.begin() + kept, uvCoords.begin() + next);
    SetPaintedPercent();
    co_await Seconds{kPassPause};
    if (toleranceUVCoord >= static_cast<int>(uvCoords.size())) painted = true;
    ReleaseUnusedAssets();
  }
  SetSliderValue(0);
  if (paintableTexture) paintableTexture->Clear();
}

void UVHandler::SetPaintedPercent() {
  if (StagesCompleted()) return;
  const bool wasFull = SliderValue() == 1;
  const float n = static_cast<float>(startedUVCount - remainedUV);
  Stencil* stencil = CurrentStencilRecord();
  const float p = stencil ? stencil->paintableUVCount : 0.0f;
  if (n == 0 || p == 0) {
    SetSliderValue(0);
    return;
  }
  SetSliderValue(p > n ? n / p : 1.0f);
  stencil->paintedUVCount = n;
  if (SliderValue() > kSnapAbove) {
    if (!wasFull) {
      PlaySound(runtime(), "slider_full");
      Vibrate(runtime(), 40);
      // Finished now if the slices have not, while the stencil lies still:
      // the frame that sends it on then has only the record to make.
      if (PaintMask* mask = LaidMask()) OpeningUnder(*mask);
    }
    SetSliderValue(1);
  }
}

void UVHandler::SettleCream(PaintMask& stencilMask) {
  const std::vector<uint32_t>& opening = OpeningUnder(stencilMask);
  std::vector<uint32_t> settled;
  settled.reserve(settledTexels_.size() + opening.size());
  std::set_union(settledTexels_.begin(), settledTexels_.end(), opening.begin(), opening.end(),
                 std::back_inserter(settled));
  settledTexels_ = std::move(settled);
}

const std::vector<uint32_t>& UVHandler::OpeningUnder(PaintMask& stencilMask) {
  if (!SearchingUnder(stencilMask)) StartOpeningSearch(stencilMask);
  // A bar filled faster than the slices: the rest now.
  if (openingSearch_) {
    opening_ = openingSearch_->Finish();
    openingSearch_.reset();
  }
  return opening_;
}

bool UVHandler::SearchingUnder(const PaintMask& stencilMask) const {
  // The search reads the mask's picture and the body's placement: a new
  // picture or a moved body is a new search too.
  const MaskSheet sheet = stencilMask.Sheet();
  return openingMask_.get() == &stencilMask && openingSheet_ == sheet.toLocal &&
         openingSize_ == sheet.size && openingPicture_ == sheet.opening &&
         openingBody_ == BodyPlacement();
}

void UVHandler::StartOpeningSearch(PaintMask& stencilMask) {
  openingMask_ = &stencilMask;
  const MaskSheet sheet = stencilMask.Sheet();
  openingSheet_ = sheet.toLocal;
  openingSize_ = sheet.size;
  openingPicture_ = sheet.opening;
  openingBody_ = BodyPlacement();
  opening_.clear();
  openingSearch_.reset();
  if (paintableTexture && paintableTexture->texture())
    openingSearch_ = OpeningSearch(*paintableTexture, stencilMask);
}

Mat4 UVHandler::BodyPlacement() const {
  return paintableTexture ? paintableTexture->transform().localToWorldMatrix() : Mat4(0.0f);
}

PaintMask* UVHandler::LaidMask() const {
  const StencilController* laid = currentStencil.get();
  return laid ? laid->gameObject().GetComponentInChildren<PaintMask>(true) : nullptr;
}

Routine UVHandler::CheckTextureCo() {
  if (!paintableTexture) co_return;
  myTexture2D = paintableTexture->ReadableCopy();
  if (settledTexels_.empty()) {
    RecordCreamedTexels(*myTexture2D, whiteUVs);
  } else {
    for (int y = 0; y < WhiteGrid::kSide; ++y)
      RecordSettledRow(*myTexture2D, paintableTexture->unpainted(), y, settledTexels_,
                       whiteUVs.mutable_row(y));
    settledTexels_.clear();
  }
  ReleaseUnusedAssets();
  co_await NextFrame{};
}

Routine UVHandler::ShowBodyTattoo() {
  if (!paintableTexture) co_return;
  myTexture2D = paintableTexture->ReadableCopy();
  PlaySound(runtime(), "reveal_shimmer");
  paintableTexture->SwitchOff();
  paintableTexture->set_enabled(false);
  const Rgba8 creamed = ToRgba8(initialColor);
  const Rgba8 tanned = ToRgba8(targetColor);
  MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>();
  for (int y = WhiteGrid::kSide - 1; y >= 0; --y) {
    RevealRow(*myTexture2D, y, whiteUVs.row(y), creamed, tanned);
    if (y % kRevealRowsPerFrame == 0) co_await Seconds{0};
    if (renderer && renderer->material()) renderer->material()->mainTexture = myTexture2D;
    myTexture2D->Apply();
  }
  SetGameState(GameStates::Finish);
  SetStageLight(false);
  const float accuracy = LaidStencilScore();
  SetAccuracyRate(accuracy * 100);
  AnnounceLevelEnd(accuracy > 0);
  co_await NextFrame{};
  ReleaseUnusedAssets();
}

const Mesh* UVHandler::PaintedMesh() const {
  if (isSkinnedMesh) {
    const auto* skinned = gameObject().GetComponent<SkinnedMeshRenderer>();
    return skinned ? skinned->mesh.get() : nullptr;
  }
  for (const MeshRenderer* renderer : gameObject().GetComponents<MeshRenderer>()) {
    if (!dynamic_cast<const SkinnedMeshRenderer*>(renderer)) return renderer->mesh.get();
  }
  return nullptr;
}

Stencil* UVHandler::CurrentStencilRecord() const {
  StencilController* stencil = currentStencil.get();
  return stencil ? &stencil->currentStencil : nullptr;
}

void UVHandler::ReleaseUnusedAssets() {
  if (AssetStore* assets = runtime().service<AssetStore>()) assets->ReleaseUnused();
}

}  // namespace suntan::game
