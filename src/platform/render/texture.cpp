/*
 * Keeps an RGBA image in memory and tracks which rows the GPU copy still lacks. A row moves
 * through two stages: writing marks it in writtenList_, Apply() moves it to uploadRows_, and
 * TakeUploadRuns() hands it out and clears the request. Each stage pairs a list with per-row
 * flags, and the two must change together. Copies record the source's id and upload generation, so
 * they can ask for just the rows that differ from it.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

namespace suntan {
namespace {

// Ids start at 1, so an UploadBase with sourceId 0 names no texture. The counter is atomic, which
// keeps ids distinct across threads.
uint64_t NextTextureId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// Rounds to the nearest byte instead of truncating: 0.5 becomes 127.5 and is stored as 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}
float ToFloat(uint8_t v) {
  return static_cast<float>(v) / 255.0f;
}

}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_ * 4),
      writtenRows_(height_, 0),
      uploadFlag_(height_, 0),
      id_(NextTextureId()) {
  Fill(fill);
  // Fill() marked all the rows, but a new texture already starts with uploadAll_ set, so the marks
  // are dropped.
  writtenList_.clear();
  std::fill(writtenRows_.begin(), writtenRows_.end(), 0);
}

// Takes the bytes as they are: four per texel, bottom row first. Unlike the other constructor it
// does not raise sizes below 1.
Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width),
      height_(height),
      pixels_(std::move(rgba)),
      writtenRows_(height_, 0),
      uploadFlag_(height_, 0),
      id_(NextTextureId()) {
  assert(width_ > 0 && height_ > 0);
  assert(pixels_.size() == static_cast<size_t>(width_) * height_ * 4);
}

Color Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
}

// u = 1 lands on column width_, which GetPixel() clamps back to the last one.
Color Texture::GetPixelUV(float u, float v) const {
  return GetPixel(static_cast<int>(std::floor(u * width_)),
                  static_cast<int>(std::floor(v * height_)));
}

Color Texture::GetPixelBilinear(float u, float v) const {
  // Texel centres lie at half coordinates, hence the shift. With width 4, u = 0.5 gives x = 1.5,
  // an equal mix of columns 1 and 2. At u = 0, x0 is -1 and both samples clamp to column 0.
  const float x = u * width_ - 0.5f;
  const float y = v * height_ - 0.5f;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0;
  const float fy = y - y0;
  const Color a = Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), fx);
  const Color b = Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), fx);
  return Lerp(a, b, fy);
}

// The flag keeps a row from entering the list twice, however many of its texels are written.
void Texture::MarkRow(int y) {
  if (!writtenRows_[y]) {
    writtenRows_[y] = 1;
    writtenList_.push_back(y);
  }
}

void Texture::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(color.r);
  p[1] = ToByte(color.g);
  p[2] = ToByte(color.b);
  p[3] = ToByte(color.a);
  MarkRow(y);
}

// Surplus colors are ignored and a short list leaves the remaining texels alone. With width 4,
// index 6 goes to (2, 1).
void Texture::SetPixels(const std::vector<Color>& colors) {
  const size_t count = std::min(colors.size(), static_cast<size_t>(width_) * height_);
  for (size_t i = 0; i < count; ++i) {
    SetPixel(static_cast<int>(i % width_), static_cast<int>(i / width_), colors[i]);
  }
}

std::vector<Color> Texture::GetPixels() const {
  std::vector<Color> colors;
  colors.reserve(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) colors.push_back(GetPixel(x, y));
  return colors;
}

void Texture::Fill(const Color& color) {
  const uint8_t rgba[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(rgba, rgba + 4, &pixels_[i]);
  for (int y = 0; y < height_; ++y) MarkRow(y);
}

uint8_t* Texture::mutable_row(int y) {
  assert(y >= 0 && y < height_);
  MarkRow(y);
  return &pixels_[static_cast<size_t>(y) * width_ * 4];
}

void Texture::MarkUpload(const int y) {
  if (!uploadFlag_[y]) {
    uploadFlag_[y] = 1;
    uploadRows_.push_back(y);
  }
}

void Texture::Apply() {
  for (const int y : writtenList_) {
    writtenRows_[y] = 0;
    MarkUpload(y);
  }
  writtenList_.clear();
}

std::vector<RowRun> Texture::TakeUploadRuns() {
  std::vector<RowRun> runs;
  if (uploadAll_) {
    runs.push_back({0, height_});
  } else {
    // Rows arrive in the order they were written, and merging needs neighbours side by side: 5, 2,
    // 3 becomes the runs {2, 2} and {5, 1}.
    std::sort(uploadRows_.begin(), uploadRows_.end());
    for (const int y : uploadRows_) {
      if (!runs.empty() && runs.back().first + runs.back().count == y) {
        ++runs.back().count;
      } else {
        runs.push_back({y, 1});
      }
    }
  }
  // Also done after a full upload, which already covered these rows.
  for (const int y : uploadRows_) uploadFlag_[y] = 0;
  uploadRows_.clear();
  uploadAll_ = false;
  seenByRenderer_ = true;
  if (!runs.empty()) ++uploadGeneration_;
  return runs;
}

bool Texture::CopyInto(Texture& target) const {
  if (&target == this || target.width_ != width_ || target.height_ != height_) return false;
  std::memcpy(target.pixels_.data(), pixels_.data(), pixels_.size());
  target.name_ = name_;
  // The list says which flags are set, so the flags must be reset before it is cleared.
  for (const int y : target.writtenList_) target.writtenRows_[y] = 0;
  target.writtenList_.clear();
  for (const int y : target.uploadRows_) target.uploadFlag_[y] = 0;
  target.uploadRows_.clear();
  // A target the renderer has seen holds other content on the GPU now.
  target.uploadAll_ = uploadAll_ || target.seenByRenderer_;
  target.uploadBase_ = {id_, uploadGeneration_};
  // The copied pixels include writes the source has not applied yet, so both its waiting and its
  // written rows differ from the GPU content named by uploadBase_. MarkUpload() drops rows found
  // in both lists.
  for (const int y : uploadRows_) target.MarkUpload(y);
  for (const int y : writtenList_) target.MarkUpload(y);
  return true;
}

std::unique_ptr<Texture> Texture::ReadableCopy() const {
  auto copy = std::make_unique<Texture>(width_, height_, pixels_);
  copy->set_name(name_);
  // What the source still owes the GPU, the copy owes too.
  copy->uploadAll_ = uploadAll_;
  copy->uploadBase_ = {id_, uploadGeneration_};
  for (const int y : uploadRows_) copy->MarkUpload(y);
  for (const int y : writtenList_) copy->MarkUpload(y);
  return copy;
}

}  // namespace suntan
