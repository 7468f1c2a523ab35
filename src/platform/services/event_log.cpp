#include "platform/services/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/core/log.h"

namespace suntan {

namespace fs = std::filesystem;

EventLog::EventLog(fs::path saveDir, Clock clock)
    : saveDir_(std::move(saveDir)), clock_(std::move(clock)) {}

namespace {

bool IsPlayerId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// The whole of a small file as text; empty when it cannot be read. (C's
// files, not a stream: the page links no iostreams.)
std::string ReadText(const fs::path& file) {
  std::string text;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
  std::fclose(in);
  return text;
}

std::string NewPlayerId() {
  std::random_device random;
  std::string id;
  constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
  return id;
}

}  // namespace

const std::string& EventLog::player() {
  if (player_) return *player_;
  const fs::path file = saveDir_ / kPlayerFile;
  std::string id;
  id = ReadText(file);
  id = id.substr(0, id.find('\n'));
  if (!IsPlayerId(id)) {
    id = NewPlayerId();
    std::error_code error;
    fs::create_directories(saveDir_, error);
    const fs::path temporary = file.string() + ".new";
    if (std::FILE* out = std::fopen(temporary.c_str(), "w")) {
      std::fputs((id + '\n').c_str(), out);
      std::fclose(out);
    }
    fs::rename(temporary, file, error);
    if (error) {
      Log::Warning("analytics: cannot keep the player id in " + file.string() + ": " +
                   error.message());
      id.clear();
    }
  }
  player_ = id;
  return *player_;
}

// The file's lines are whole events in order; a torn or damaged last line
// (a crash mid-write) is skipped back over.
int64_t EventLog::LastSequence() const {
  const std::string text = ReadText(File());
  int64_t last = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object() && event.contains("seq") && event["seq"].is_number_integer())
      last = std::max(last, event["seq"].get<int64_t>());
  }
  return last;
}

void EventLog::Append(const AnalyticsEvent& event) {
  const std::string& id = player();
  if (id.empty()) return;
  if (sequence_ < 0) sequence_ = LastSequence();
  const nlohmann::json line = {{"player", id},
                               {"seq", ++sequence_},
                               {"time", clock_()},
                               {"status", ToString(event.status)},
                               {"text", event.text}};
  const std::string text = line.dump() + "\n";
  const int fd = ::open(File().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    Log::Warning("analytics: cannot write " + File().string() + ": " + std::strerror(errno));
  if (fd >= 0) ::close(fd);
}

ObserverId EventLog::Observe(Analytics& analytics) {
  return analytics.AddEventObserver([this](const AnalyticsEvent& event) { Append(event); });
}

}  // namespace suntan
