#include "platform/services/analytics.h"

#include <fcntl.h>
#include <unistd.h>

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

// One write() per line on a file opened for appending: a crash can cut off at
// most the last line, and nothing is held back in a buffer.
void Analytics::Append(const AnalyticsEvent& event) const {
  const auto file = File();
  if (!file) return;
  const auto fail = [&file](const std::string& reason) {
    Log::Warning("analytics: cannot write " + file->string() + ": " + reason);
  };
  std::error_code error;
  std::filesystem::create_directories(*saveDir_, error);
  if (error) return fail(error.message());
  const int fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  const std::string line = ToJson(event).dump() + "\n";
  const ssize_t written = ::write(fd, line.data(), line.size());
  const std::string reason = written < 0 ? std::strerror(errno) : "short write";
  ::close(fd);
  if (written != static_cast<ssize_t>(line.size())) fail(reason);
}

}  // namespace suntan
