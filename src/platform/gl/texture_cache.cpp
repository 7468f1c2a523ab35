#include "platform/gl/texture_cache.h"

namespace suntan::gl {

TextureCache::~TextureCache() {
  Clear();
}

GLuint TextureCache::Sync(const std::shared_ptr<Texture>& texture, const uint64_t frame,
                          Counters& counters) {
  auto found = entries_.find(texture->id());
  if (found == entries_.end()) {
    const GLuint name = Create(*texture, counters);
    entries_.emplace(texture->id(), Entry{texture, name, frame});
    return name;
  }
  Entry& entry = found->second;
  if (entry.syncedFrame != frame) {
    entry.syncedFrame = frame;
    if (texture->upload_pending()) UploadRuns(*texture, entry.name, counters);
  }
  return entry.name;
}

GLuint TextureCache::Create(Texture& texture, Counters& counters) {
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
}

}  // namespace suntan::gl
