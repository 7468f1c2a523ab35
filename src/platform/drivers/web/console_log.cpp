#include "platform/drivers/web/console_log.h"

#include <emscripten.h>

#include <string>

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

}  // namespace

void SendLogToConsole() {
  Log::SetEchoToStderr(false);
  Log::AddSink([](const LogLevel level, const std::string_view line) {
    const std::string text(line);
    suntan_console(ConsoleLevel(level), text.c_str());
  });
}

}  // namespace suntan
