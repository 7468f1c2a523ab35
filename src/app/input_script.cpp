#include "app/input_script.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/content/json_file.h"
#include "platform/content/json_read.h"
#include "platform/core/registry.h"

namespace suntan {

using json = nlohmann::json;

namespace {

std::string ReadEvent(const json& j, PointerEvent& event, bool& hasPosition) {
  if (!j.is_object())
    return "expected an object {\"frame\": ..., \"pointer\": ...}, got " + JsonTypeName(j);
  for (const auto& [key, value] : j.items()) {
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
  std::vector<std::pair<PointerEvent, bool>> read(script->size());
  for (size_t i = 0; i < script->size(); ++i) {
    const std::string error = ReadEvent((*script)[i], read[i].first, read[i].second);
    if (!error.empty()) return "event " + std::to_string(i) + ": " + error;
  }
  std::stable_sort(read.begin(), read.end(),
                   [](const auto& a, const auto& b) { return a.first.frame < b.first.frame; });
  events.clear();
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

}  // namespace suntan
