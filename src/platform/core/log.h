#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace suntan {

enum class LogLevel { Info, Warning, Error };

// What a line of the level starts with where it is written out: "warning: ",
// "error: ", nothing for information.
const char* LogLevelPrefix(LogLevel level);

// The runtime's log. Every line goes to stderr (unless muted) and to every
// sink that is attached; the headless trace and the tests attach sinks.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  using SinkId = int;

  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  static SinkId AddSink(Sink sink);
  static void RemoveSink(SinkId id);

  // Stderr output is on by default; the tests switch it off to stay quiet.
  static void SetEchoToStderr(bool echo);
};

// Attaches a sink for the lifetime of the scope.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(Log::Sink sink) : id_(Log::AddSink(std::move(sink))) {}
  ~ScopedLogSink() { Log::RemoveSink(id_); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  Log::SinkId id_;
};

}  // namespace suntan
