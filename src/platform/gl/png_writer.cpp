#include "platform/gl/png_writer.h"

#include <fcntl.h>
#include <stb/stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace suntan {
namespace {

// stb's own file writer ignores a failed write, so a full disk would pass
// for a written picture: the bytes go out here, and every step is checked.
bool WriteWhole(const std::string& path, const unsigned char* bytes, const size_t size,
                std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const int writeErrno = written == size ? 0 : (errno ? errno : ENOSPC);
  struct stat status {};
  // Only a plain file is taken away again: the path may name a device.
  const bool plainFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const bool closed = ::close(fd) == 0;
  if (writeErrno != 0 || !closed) {
    error = std::strerror(writeErrno != 0 ? writeErrno : errno);
    if (plainFile) ::unlink(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool EncodePng(const int width, const int height, const std::vector<uint8_t>& rgba,
               const bool bottomRowFirst, std::string& png) {
  png.clear();
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    return false;
  const int stride = width * 4;
  // Bottom row first: start at the top row and step backwards through memory.
  const uint8_t* topRow =
      bottomRowFirst ? rgba.data() + static_cast<size_t>(height - 1) * stride : rgba.data();
  const auto append = [](void* context, void* data, const int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  return stbi_write_png_to_func(append, &png, width, height, 4, topRow,
                                bottomRowFirst ? -stride : stride) != 0;
}

bool WritePng(const std::string& path, const int width, const int height,
              const std::vector<uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    error = "the picture has no pixels";
    return false;
  }
  std::string png;
  if (!EncodePng(width, height, rgba, true, png)) {
    error = "the picture could not be encoded";
    return false;
  }
  return WriteWhole(path, reinterpret_cast<const unsigned char*>(png.data()), png.size(), error);
}

}  // namespace suntan
