#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/gl/gl_api.h"
#include "platform/render/texture.h"

namespace suntan::gl {

// One GL texture per live Texture, keyed by Texture::id(). The first use
// sends the whole image, or, for a readable copy of a texture held here
// unchanged since the copy, starts from that texture (taking it over when the
// source is not drawn in the same frame, else a copy on the GPU) and sends
// the rows written since; later frames send only the row runs the Texture asks for, at
// most once per frame.
class TextureCache {
 public:
  struct Counters {
    int created = 0;
    int rowsUploaded = 0;
    int runsUploaded = 0;
    int copiedOnGpu = 0;  // textures started from a GPU copy of their source's GL texture
    int rowsCopiedOnGpu = 0;
    int takenOver = 0;  // textures that took over their source's GL texture
  };

  explicit TextureCache(const Api& gl) : gl_(gl) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for `texture`, up to date for frame `frame`.
  GLuint Sync(const std::shared_ptr<Texture>& texture, uint64_t frame, Counters& counters);
  // Deletes the GL textures whose Texture is gone.
  void ForgetDead();
  void Clear();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    GLuint name = 0;
    uint64_t syncedFrame = 0;
  };

  GLuint Create(Texture& texture, uint64_t frame, Counters& counters);
  // The GL texture that holds `texture`'s source as it was when `texture`
  // was copied from it; 0 when there is none.
  GLuint CopySource(const Texture& texture) const;
  void CopyOnGpu(GLuint from, GLuint to, int width, int height);
  void UploadRuns(Texture& texture, GLuint name, Counters& counters);

  const Api& gl_;
  std::unordered_map<uint64_t, Entry> entries_;
  GLuint copyFramebuffer_ = 0;
};

}  // namespace suntan::gl
