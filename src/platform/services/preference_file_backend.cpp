#include "platform/services/preference_file_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/core/log.h"

namespace suntan {
namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(const int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closing can report a failed write, so a writer closes explicitly.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(const int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. Not every file system lets a folder be
// synced, so a failure here is not a failed save.
void SyncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.IsOpen()) ::fsync(fd.Get());
}

}  // namespace

FilePreferenceBackend::FilePreferenceBackend(std::filesystem::path folder, Hooks hooks)
    : folder_(std::move(folder)), file_(folder_ / kFileName), hooks_(std::move(hooks)) {}

std::filesystem::path FilePreferenceBackend::TemporaryFile() const {
  return folder_ / (std::string(kFileName) + ".tmp");
}

PreferenceLoad FilePreferenceBackend::Load() {
  WaitForWrites();
  // Not blocking: opening a pipe for reading would wait for a writer.
  FileDescriptor fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) {
    // No file, or no folder where the file would be: nothing was saved yet.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return {PreferenceLoad::Status::Unreadable, ErrnoText()};
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return {PreferenceLoad::Status::Unreadable, ErrnoText()};
  if (!S_ISREG(info.st_mode))
    return {PreferenceLoad::Status::Unreadable, "not a plain file (a pipe, a device or a folder)"};
  if (info.st_size > kMostBytes)
    return {PreferenceLoad::Status::Unreadable,
            std::to_string(info.st_size) + " bytes, more than a save can hold"};
  std::string text;
  char buffer[4096];
  while (text.size() <= static_cast<size_t>(kMostBytes)) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {PreferenceLoad::Status::Unreadable, ErrnoText()};
    if (n == 0) return {PreferenceLoad::Status::Loaded, std::move(text)};
    text.append(buffer, static_cast<size_t>(n));
  }
  return {PreferenceLoad::Status::Unreadable, "it grew past what a save can hold while read"};
}

FilePreferenceBackend::~FilePreferenceBackend() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
  if (written_) Report(*written_);
}

void FilePreferenceBackend::SaveInBackground() {
  if (!writer_.joinable()) writer_ = std::thread([this] { WriteInTurn(); });
}

void FilePreferenceBackend::WriteInTurn() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;
    const std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    Outcome outcome = Write(text);
    lock.lock();
    writing_ = false;
    written_ = std::move(outcome);
    idle_.notify_all();
  }
}

void FilePreferenceBackend::WaitForWrites() {
  if (!writer_.joinable()) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
  if (written_) {
    const Outcome outcome = std::move(*written_);
    written_.reset();
    lock.unlock();
    Report(outcome);
  }
}

bool FilePreferenceBackend::Save(const std::string& text) {
  if (!writer_.joinable()) return Report(Write(text));
  std::optional<Outcome> last;
  {
    const std::lock_guard lock(mutex_);
    last = std::exchange(written_, std::nullopt);
    pending_ = text;  // an older one not begun yet is replaced: this one holds it all
  }
  wake_.notify_one();
  return !last || Report(*last);
}

bool FilePreferenceBackend::Report(const Outcome& outcome) {
  if (outcome.saved) {
    if (failing_) Log::Info("preferences: saved " + file_.string() + " again");
    failing_ = false;
    return true;
  }
  // A full disk fails every save until space comes back: one warning until then.
  if (!outcome.why.empty() && !failing_) {
    Log::Warning("preferences: could not save " + file_.string() + ": " + outcome.why);
    failing_ = true;
  }
  return false;
}

FilePreferenceBackend::Outcome FilePreferenceBackend::Write(const std::string& text) const {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error)
    return {false, "cannot create the folder " + folder_.string() + ": " + error.message()};

  const std::filesystem::path temporary = TemporaryFile();
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.IsOpen()) return {false, "cannot create " + temporary.string() + ": " + ErrnoText()};
  if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || !fd.Close()) {
    const std::string reason = ErrnoText();
    ::unlink(temporary.c_str());
    return {false, "cannot write " + temporary.string() + ": " + reason};
  }
  if (hooks_.beforeRename && !hooks_.beforeRename(temporary)) return {false, ""};
  if (std::rename(temporary.c_str(), file_.c_str()) != 0) {
    const std::string reason = ErrnoText();
    ::unlink(temporary.c_str());
    return {false, "cannot rename " + temporary.string() + ": " + reason};
  }
  SyncFolder(folder_);
  return {true, ""};
}

std::optional<std::string> FilePreferenceBackend::KeepAside() {
  WaitForWrites();
  // No upper bound on n: with every low number taken, the damaged file still
  // has to go somewhere, or the next save would overwrite it.
  for (uint64_t n = 1;; ++n) {
    const std::filesystem::path aside =
        folder_ / (std::string(kFileName) + ".damaged-" + std::to_string(n));
    std::error_code error;
    if (std::filesystem::exists(aside, error)) continue;
    if (error) {
      Log::Warning("preferences: cannot look at " + aside.string() + ": " + error.message());
      return std::nullopt;
    }
    if (std::rename(file_.c_str(), aside.c_str()) != 0) {
      Log::Warning("preferences: cannot rename " + file_.string() + " to " + aside.string() + ": " +
                   ErrnoText());
      return std::nullopt;
    }
    return aside.string();
  }
}

}  // namespace suntan
