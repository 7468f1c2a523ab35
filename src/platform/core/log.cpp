/*
 * Passes each log line to stderr, unless muted, and then to the attached sinks in the order they
 * were added.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace suntan {
namespace {

struct LogState {
  std::vector<std::pair<Log::SinkId, Log::Sink>> sinks;
  Log::SinkId nextId = 1;
  bool echo = true;
};

LogState& State() {
  // Built on first use, so logging works even during static initialisation.
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelPrefix(const LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

void Log::Write(LogLevel level, std::string_view line) {
  LogState& state = State();
  if (state.echo) {
    // A string_view need not end in a zero, so the length is passed along.
    std::fprintf(stderr, "%s%.*s\n", LogLevelPrefix(level), static_cast<int>(line.size()),
                 line.data());
  }
  // A sink may remove itself while it runs, so walk over a copy.
  const auto sinks = state.sinks;
  // Because of the copy, a sink removed by an earlier one still gets this line.
  for (const auto& [id, sink] : sinks) sink(level, line);
}

Log::SinkId Log::AddSink(Sink sink) {
  LogState& state = State();
  const SinkId id = state.nextId++;
  state.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(SinkId id) {
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEchoToStderr(bool echo) {
  State().echo = echo;
}

}  // namespace suntan
