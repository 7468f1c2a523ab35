/*
 * Carries text to the browser's console by two separate paths. Log lines go straight out through a
 * sink, at the level their severity maps to. Error text may arrive in pieces, is gathered into
 * lines in one shared buffer, and its first lines are kept there for ConsoleErrorLines; lines from
 * the log are not.
 */
#include "platform/drivers/web/console_log.h"

#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace suntan {
namespace {

// clang-format off
EM_JS(void, suntan_console, (int level, const char* line), {
  const text = UTF8ToString(line);
  if (level == 2) {
    console.error(text);
  } else if (level == 1) {
    console.warn(text);
  } else {
    console.log(text);
  }
});
// clang-format on

int ConsoleLevel(const LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return 0;
    case LogLevel::Warning:
      return 1;
    case LogLevel::Error:
      return 2;
  }
  return 0;
}

// Gathers characters into lines and hands each finished line to the console.
class ConsoleLineBuffer final {
 public:
  explicit ConsoleLineBuffer(const int level) : level_(level) {}

  // A piece may end in mid-line: "ab" and then "c\nd" sends "abc" and holds "d" back until its
  // newline comes.
  static void Write(void* context, std::string_view text) {
    auto* self = static_cast<ConsoleLineBuffer*>(context);
    for (const char c : text) {
      if (c == '\n') {
        suntan_console(self->level_, self->line_.c_str());
        // From the thirteenth on, lines still reach the console but are not kept.
        if (self->kept_.size() < kMostKeptLines) self->kept_.push_back(self->line_);
        self->line_.clear();
      } else {
        self->line_.push_back(c);
      }
    }
  }

  static constexpr size_t kMostKeptLines = 12;
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  int level_;
  std::string line_;
  std::vector<std::string> kept_;  // the first lines, for the page to show
};

ConsoleLineBuffer& ErrorBuffer() {
  static ConsoleLineBuffer buffer(2);
  return buffer;
}

}  // namespace

TextOut& ConsoleErrorStream() {
  static TextOut stream(&ConsoleLineBuffer::Write, &ErrorBuffer());
  return stream;
}

std::string ConsoleErrorLines() {
  std::string text;
  for (const std::string& line : ErrorBuffer().kept()) text += line + "\n";
  return text;
}

void SendLogToConsole() {
  Log::SetEchoToStderr(false);
  Log::AddSink([](const LogLevel level, const std::string_view line) {
    // A string_view need not end in a NUL, which the JavaScript side reads up to; the copy
    // supplies one.
    const std::string text(line);
    suntan_console(ConsoleLevel(level), text.c_str());
  });
}

}  // namespace suntan
