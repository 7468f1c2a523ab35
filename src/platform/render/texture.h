#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace suntan {

// A run of rows [first, first + count) that changed since the renderer last
// uploaded this texture.
struct RowRun {
  int first = 0;
  int count = 0;
};

// An RGBA image with 8-bit channels held in memory. Reads outside clamp to the
// edge; writes outside do nothing. Writes mark their rows; Apply() turns the
// marked rows into an upload request, and the renderer takes the request once
// per drawn frame however many Apply() calls came in between.
class Texture {
 public:
  Texture(int width, int height, Color fill = Color::White());
  Texture(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  Color GetPixel(int x, int y) const;
  // Texture coordinates 0..1, nearest texel, clamped.
  Color GetPixelUV(float u, float v) const;
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, const Color& color);
  void SetPixels(const std::vector<Color>& colors);  // row by row, size width*height
  std::vector<Color> GetPixels() const;
  void Fill(const Color& color);

  void Apply();

  // A plain copy of the memory, with no upload request of its own. It
  // remembers where it came from: a renderer that holds this texture as it
  // was when the copy was made can start the copy from its own copy on the
  // GPU and send only the rows written since (see uploadBase()).
  std::unique_ptr<Texture> ReadableCopy() const;
  // The same into an existing texture of this size, reusing its memory;
  // false (and nothing done) when the sizes differ.
  bool CopyInto(Texture& target) const;

  const uint8_t* data() const { return pixels_.data(); }
  uint8_t* mutable_row(int y);  // marks the row
  size_t byte_size() const { return pixels_.size(); }

  // Renderer side: the rows to upload, as runs, and whether the whole image
  // must go (first upload). Clears the request.
  bool upload_pending() const { return uploadAll_ || !uploadRows_.empty(); }
  bool needs_full_upload() const { return uploadAll_; }
  std::vector<RowRun> TakeUploadRuns();
  // A new renderer (or a lost context) must send everything again.
  void RequestFullUpload() { uploadAll_ = true; }
  uint64_t id() const { return id_; }
  // Counts the upload requests taken that sent something.
  uint64_t uploadGeneration() const { return uploadGeneration_; }
  // For a readable copy: the texture it was copied from and that texture's
  // upload generation then. The rows it asks for are those that differ from
  // the source's content on the GPU at that generation.
  struct UploadBase {
    uint64_t sourceId = 0;
    uint64_t sourceGeneration = 0;
  };
  const UploadBase& uploadBase() const { return uploadBase_; }

 private:
  void MarkRow(int y);
  void MarkUpload(int y);

  int width_;
  int height_;
  std::string name_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> writtenRows_;  // per row: written since the last Apply()
  std::vector<int> writtenList_;
  std::vector<uint8_t> uploadFlag_;  // per row: waiting for the renderer
  std::vector<int> uploadRows_;
  bool uploadAll_ = true;
  uint64_t id_;
  uint64_t uploadGeneration_ = 0;
  bool seenByRenderer_ = false;
  UploadBase uploadBase_;
};

}  // namespace suntan
