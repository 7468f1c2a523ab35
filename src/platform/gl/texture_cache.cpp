/*
 * Keeps a GL texture for each Texture that is drawn, found by its id, and sends changed rows to
 * it. Sync is the way in: an unknown texture goes through Create, which reuses or copies a related
 * GL texture where it can and otherwise uploads all rows, while a known one gets only its pending
 * runs. Entries hold their Texture weakly, so ForgetDead has to be called to free the GL textures
 * of those that are gone. The GL context must be current throughout, destruction included.
 */
#include "platform/gl/texture_cache.h"

namespace suntan::gl {

TextureCache::~TextureCache() {
  Clear();
}

// Ask again in each frame instead of keeping the name, since Create may hand it to a copy.
GLuint TextureCache::Sync(const std::shared_ptr<Texture>& texture, const uint64_t frame,
                          Counters& counters) {
  auto found = entries_.find(texture->id());
  if (found == entries_.end()) {
    const GLuint name = Create(*texture, frame, counters);
    entries_.emplace(texture->id(), Entry{texture, name, frame});
    return name;
  }
  Entry& entry = found->second;
  // Pixels changed after the first Sync of a frame wait for the next frame. The frame is noted
  // even with nothing to upload, because Create reads it to see whether the source is in use.
  if (entry.syncedFrame != frame) {
    entry.syncedFrame = frame;
    if (texture->upload_pending()) UploadRuns(*texture, entry.name, counters);
  }
  return entry.name;
}

GLuint TextureCache::CopySource(const Texture& texture) const {
  const Texture::UploadBase& base = texture.uploadBase();
  if (base.sourceId == 0) return 0;
  const auto found = entries_.find(base.sourceId);
  if (found == entries_.end()) return 0;
  const std::shared_ptr<Texture> source = found->second.source.lock();
  // The copy's pending runs are laid over the source's pixels, so size and generation must still
  // match the base they were recorded against.
  if (!source || source->width() != texture.width() || source->height() != texture.height() ||
      source->uploadGeneration() != base.sourceGeneration)
    return 0;
  return found->second.name;
}

void TextureCache::CopyOnGpu(const GLuint from, const GLuint to, const int width,
                             const int height) {
  if (copyFramebuffer_ == 0) gl_.GenFramebuffers(1, &copyFramebuffer_);
  GLint previous = 0;
  gl_.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, copyFramebuffer_);
  gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
  gl_.BindTexture(GL_TEXTURE_2D, to);
  gl_.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  // Left attached, a texture deleted later would keep its storage.
  gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

GLuint TextureCache::Create(Texture& texture, const uint64_t frame, Counters& counters) {
  // A copy drawn in place of its source, the source not drawn this frame:
  // the copy takes over the source's GL texture, and the source, should it
  // be drawn again, is sent afresh.
  if (const GLuint source = CopySource(texture)) {
    const auto owner = entries_.find(texture.uploadBase().sourceId);
    // If the source was synced in frame 7, a copy first drawn in frame 7 needs its own texture,
    // but in frame 8 it may take the source's. Erasing the entry leaves the GL texture alive for
    // its new owner.
    if (owner->second.syncedFrame != frame) {
      entries_.erase(owner);
      ++counters.created;
      ++counters.takenOver;
      UploadRuns(texture, source, counters);
      return source;
    }
    const GLuint name = MakeTexture(gl_, GL_RGBA8, texture.width(), texture.height(), GL_RGBA,
                                    GL_UNSIGNED_BYTE, nullptr);
    // The copy must precede UploadRuns, or it would overwrite the newer rows.
    CopyOnGpu(source, name, texture.width(), texture.height());
    ++counters.created;
    ++counters.copiedOnGpu;
    counters.rowsCopiedOnGpu += texture.height();
    UploadRuns(texture, name, counters);
    return name;
  }
  // Row 0 of the Texture is texture coordinate v = 0, as in GL, so rows go up
  // as they are.
  const GLuint name = MakeTexture(gl_, GL_RGBA8, texture.width(), texture.height(), GL_RGBA,
                                  GL_UNSIGNED_BYTE, texture.data());
  // Whatever was pending is on the GPU now.
  texture.TakeUploadRuns();
  ++counters.created;
  counters.rowsUploaded += texture.height();
  ++counters.runsUploaded;
  return name;
}

void TextureCache::UploadRuns(Texture& texture, const GLuint name, Counters& counters) {
  gl_.BindTexture(GL_TEXTURE_2D, name);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const size_t rowBytes = static_cast<size_t>(texture.width()) * 4;
  // At width 256 a row is 1024 bytes, so a run starting at row 10 is read from byte 10240.
  for (const RowRun& run : texture.TakeUploadRuns()) {
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, run.first, texture.width(), run.count, GL_RGBA,
                      GL_UNSIGNED_BYTE, texture.data() + rowBytes * run.first);
    counters.rowsUploaded += run.count;
    ++counters.runsUploaded;
  }
}

void TextureCache::ForgetDead() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      gl_.DeleteTextures(1, &it->second.name);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::Clear() {
  for (auto& [id, entry] : entries_) gl_.DeleteTextures(1, &entry.name);
  entries_.clear();
  if (copyFramebuffer_ != 0) gl_.DeleteFramebuffers(1, &copyFramebuffer_);
  // Zero makes a second Clear harmless and lets CopyOnGpu generate a new framebuffer.
  copyFramebuffer_ = 0;
}

}  // namespace suntan::gl
