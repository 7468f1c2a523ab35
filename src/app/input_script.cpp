/*
 * Turns pointer scripts into events, and events back into script text. Reading checks each entry
 * of the JSON list alone, then puts the events in frame order, and only then fills in missing
 * positions, since those depend on the event before. Recording writes the same format one event at
 * a time and remembers where the closing bracket stands, so that the next event can be written
 * over it. Problems travel as strings, with an empty one for success. A recording has to be opened
 * before events are appended.
 */
#include "app/input_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/content/json_file.h"
#include "platform/content/json_read.h"
#include "platform/core/registry.h"

namespace suntan {

using json = nlohmann::json;

namespace {

// Checks one entry without knowing its neighbours: `hasPosition` tells the caller whether the
// position still has to be filled in, and the caller puts the event's index in front of the
// message.
std::string ReadEvent(const json& j, PointerEvent& event, bool& hasPosition) {
  if (!j.is_object())
    return "expected an object {\"frame\": ..., \"pointer\": ...}, got " + JsonTypeName(j);
  for (const auto& [key, value] : j.items()) {
    // Unknown keys are refused so that a misspelt one is named, not silently ignored.
    if (key != "frame" && key != "pointer" && key != "x" && key != "y")
      return "unknown key '" + key + "' (an event has frame, pointer, x, y)";
  }
  const std::optional<int64_t> frame = j.contains("frame") ? WholeNumber(j["frame"]) : std::nullopt;
  if (!frame || *frame < 1) return "\"frame\" must be a frame number, 1 or more";
  event.frame = *frame;
  const std::string pointer = j.contains("pointer") && j["pointer"].is_string()
                                  ? j["pointer"].get<std::string>()
                                  : std::string();
  if (pointer == "down") {
    event.action = PointerAction::Down;
  } else if (pointer == "move") {
    event.action = PointerAction::Move;
  } else if (pointer == "up") {
    event.action = PointerAction::Up;
  } else {
    return "\"pointer\" must be \"down\", \"move\" or \"up\"";
  }
  const bool hasX = j.contains("x"), hasY = j.contains("y");
  if (hasX != hasY) return "give both \"x\" and \"y\", or neither to keep the position";
  hasPosition = hasX;
  if (hasPosition) {
    const std::optional<float> x = FiniteFloat(j["x"]), y = FiniteFloat(j["y"]);
    if (!x || !y) return "\"x\" and \"y\" must be numbers (pixels)";
    event.position = {*x, *y};
  }
  return {};
}

}  // namespace

std::string ParseInputScript(std::string_view text, std::vector<PointerEvent>& events) {
  LoadError problem;
  const std::optional<json> script = ParseJsonText(text, "", problem);
  if (!script) {
    return "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) +
           ": " + problem.message;
  }
  if (!script->is_array()) return "expected a list of pointer events, got " + JsonTypeName(*script);
  // Read into a list of its own, so `events` stays as it was when an entry is bad.
  std::vector<std::pair<PointerEvent, bool>> read(script->size());
  for (size_t i = 0; i < script->size(); ++i) {
    const std::string error = ReadEvent((*script)[i], read[i].first, read[i].second);
    if (!error.empty()) return "event " + std::to_string(i) + ": " + error;
  }
  // Stable, so that events of one frame keep the order of the script: a down and an up both at
  // frame 12 stay down, then up.
  std::stable_sort(read.begin(), read.end(),
                   [](const auto& a, const auto& b) { return a.first.frame < b.first.frame; });
  events.clear();
  // Starts at the origin and is carried along in frame order, not text order: after a down at
  // frame 5 on (270, 480), an up at frame 9 without a position gets (270, 480), wherever the two
  // stand in the script.
  Vec2 position{0};
  for (auto& [event, hasPosition] : read) {
    if (hasPosition) {
      position = event.position;
    } else {
      event.position = position;
    }
    events.push_back(event);
  }
  return {};
}

std::string ReadInputScript(const std::filesystem::path& file, std::vector<PointerEvent>& events) {
  std::string text, error;
  if (!ReadFileBytes(file, text, error)) return error;
  return ParseInputScript(text, events);
}

std::string PointerEventJson(const PointerEvent& event) {
  const char* action = event.action == PointerAction::Down ? "down"
                       : event.action == PointerAction::Up ? "up"
                                                           : "move";
  // Ordered, so the keys come out as frame, pointer, x, y; plain json would sort them by name.
  nlohmann::ordered_json line = {{"frame", event.frame}, {"pointer", action}};
  line["x"] = event.position.x;
  line["y"] = event.position.y;
  return line.dump();
}

RecordingFile::~RecordingFile() {
  if (fd_ >= 0) close(fd_);
}

std::string RecordingFile::Open(const std::filesystem::path& path) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return std::strerror(errno);
  // An empty list is already a whole script, should the run end before its first event.
  return Write("[\n]\n");
}

std::string RecordingFile::Append(const PointerEvent& event) {
  // The new event goes over the closing bracket and brings its own.
  const std::string text = (empty_ ? "  " : ",\n  ") + PointerEventJson(event) + "\n]\n";
  // `empty_` changes only after a write that succeeded, so a first event that failed does not make
  // the next one start with a comma.
  if (std::string error = Write(text); !error.empty()) return error;
  empty_ = false;
  return {};
}

// `text` must end in "]\n", since end_ is put two bytes before its end. The opening "[\n]\n" is 4
// bytes at offset 0, so end_ becomes 2, and the first event starts there, over the bracket.
std::string RecordingFile::Write(const std::string& text) {
  if (fd_ < 0) return "the file is not open";
  size_t done = 0;
  while (done < text.size()) {
    // Written at an explicit offset, which is what lets each text go back over the old bracket. A
    // short write carries on from `done`, and an interrupted one is tried again.
    const ssize_t wrote =
        pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(end_) + done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? std::strerror(errno) : "nothing could be written";
    done += static_cast<size_t>(wrote);
  }
  // Moved only when the whole text is out; after a failure the next write starts at the same
  // offset.
  end_ += static_cast<long long>(text.size()) - 2;  // before the "]\n" just written
  return {};
}

}  // namespace suntan
