#include "platform/services/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/core/log.h"

namespace suntan {

std::string_view ToString(const ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "Unknown";
}

nlohmann::json ToJson(const AnalyticsEvent& event) {
  return {{"seq", event.sequence}, {"status", ToString(event.status)}, {"text", event.text}};
}

Analytics::Analytics(std::optional<std::filesystem::path> saveDir) : saveDir_(std::move(saveDir)) {}

std::optional<std::filesystem::path> Analytics::File() const {
  if (!saveDir_) return std::nullopt;
  return *saveDir_ / kFileName;
}

void Analytics::Initialize() {
  if (initialized_) {
    Log::Warning("analytics: already initialized");
    return;
  }
  initialized_ = true;
  Log::Info("analytics: initialized");
}

void Analytics::ProgressionEvent(const ProgressionStatus status, const std::string_view text) {
  const AnalyticsEvent event{++sequence_, status, std::string(text), !initialized_};
  const std::string line = "analytics: " + std::string(ToString(status)) + " " + event.text;
  if (event.beforeInitialize) {
    Log::Warning(line + " (sent before Initialize)");
  } else {
    Log::Info(line);
  }
  Append(event);
  observers_.Notify(event);
}

namespace {

// A run that died or hit a full disk mid-line leaves a last line without its
// newline; appending after it would glue two events into one broken line.
// Cuts the file back to its last whole line and says how much went.
void CutTornLine(const int fd, const std::filesystem::path& file) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size <= 0) return;
  off_t end = size;
  char last = '\n';
  std::string block;
  while (end > 0) {
    const off_t from = std::max<off_t>(0, end - 4096);
    block.resize(static_cast<size_t>(end - from));
    if (::pread(fd, block.data(), block.size(), from) != static_cast<ssize_t>(block.size())) return;
    if (end == size) last = block.back();
    if (last == '\n') return;
    const size_t newline = block.rfind('\n');
    if (newline != std::string::npos) {
      end = from + static_cast<off_t>(newline) + 1;
      break;
    }
    end = from;
  }
  if (::ftruncate(fd, end) != 0) {
    Log::Warning("analytics: cannot cut the torn last line of " + file.string() + ": " +
                 std::strerror(errno));
    return;
  }
  Log::Warning("analytics: " + file.string() + " ended in a torn line; cut off its last " +
               std::to_string(size - end) + " bytes");
}

}  // namespace

// One write() per line on a file opened for appending; a write that does not
// go in whole is taken back, so the file only ever holds whole lines.
void Analytics::Append(const AnalyticsEvent& event) {
  const auto file = File();
  if (!file) return;
  const auto fail = [&file](const std::string& reason) {
    Log::Warning("analytics: cannot write " + file->string() + ": " + reason);
  };
  std::error_code error;
  std::filesystem::create_directories(*saveDir_, error);
  if (error) return fail(error.message());
  const int fd = ::open(file->c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  if (!checkedTail_) {
    CutTornLine(fd, *file);
    checkedTail_ = true;
  }
  const std::string line = ToJson(event).dump() + "\n";
  const off_t before = ::lseek(fd, 0, SEEK_END);
  const ssize_t written = ::write(fd, line.data(), line.size());
  const std::string reason = written < 0 ? std::strerror(errno) : "short write";
  if (written != static_cast<ssize_t>(line.size())) {
    if (written > 0 && (before < 0 || ::ftruncate(fd, before) != 0)) checkedTail_ = false;
    fail(reason);
  }
  ::close(fd);
}

}  // namespace suntan
