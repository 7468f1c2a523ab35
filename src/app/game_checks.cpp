/*
 * Checks that the scenes join up into a game that can be played: a game scene behind the boot
 * scene, a list of levels in it, and a loop that stays inside that list. It works on the scene
 * documents as JSON and builds no objects. The checks go from the outside in, and one that later
 * checks depend on returns at once, so an empty level list is not followed by complaints about
 * indices into it.
 */
#include "app/game_checks.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/stencil_bake.h"
#include "platform/content/content.h"

namespace suntan {

namespace {

using json = nlohmann::json;

// An index into settings().scenes, counted from 0, so the list needs at least two entries.
constexpr int kGameScene = 1;

// CanvasController's own defaults, for a scene that leaves them out.
constexpr int kDefaultMaxLevel = 10;
// With both fields left out, index 10 must exist, so the scene needs at least 11 levels.
constexpr int kDefaultLoopStartLevel = 10;

// An absent field gives the fallback, an integer its value, and anything else nothing: 3.0 and "3"
// both come back empty, which the caller counts as out of range.
std::optional<int64_t> IntField(const json& component, const char* field, int64_t fallback) {
  const json fields = component.value("fields", json::object());
  if (!fields.contains(field)) return fallback;
  const json& value = fields[field];
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<int64_t>();
}

// The scene as the loader reads it, its includes (the level list) in place.
std::optional<json> ReadScene(Content& content, const std::string& file) {
  // Copied out, so that pointers found in the result depend on the caller's copy and not on a
  // document the content owns.
  const json* scene = content.ReadDocument(file);
  if (!scene) return std::nullopt;
  return *scene;
}

}  // namespace

std::vector<LoadError> CheckGameFlow(Content& content) {
  std::vector<LoadError> errors;
  const auto& scenes = content.settings().scenes;
  // A scene that does not parse is the content check's to report.
  const std::optional<json> boot = scenes.empty() ? std::nullopt : ReadScene(content, scenes[0]);
  // Content without the game's boot scene (a tool's, a test's) is not held
  // to the game's rules.
  if (!boot || !FindComponentInScene(*boot, "GameStarter")) return errors;
  if (scenes.size() <= static_cast<size_t>(kGameScene)) {
    errors.push_back({content.DisplayName(Content::kGameFile), 0, 0, "", "", "scenes",
                      "the boot scene's GameStarter loads scene 1, and the list has " +
                          std::to_string(scenes.size()) + ": the game scene is missing"});
    return errors;
  }
  const std::string where = content.DisplayName(scenes[kGameScene]);
  const std::optional<json> game = ReadScene(content, scenes[kGameScene]);
  if (!game) return errors;
  const json& scene = *game;
  const json* creater = FindComponentInScene(scene, "LevelCreater");
  if (!creater) {
    errors.push_back({where, 0, 0, "", "LevelCreater", "",
                      "the game scene has no LevelCreater, so no levels to play"});
    return errors;
  }
  const json levels = creater->value("fields", json::object()).value("levels", json::array());
  // A `levels` that is not an array counts as no levels.
  const int64_t count = levels.is_array() ? static_cast<int64_t>(levels.size()) : 0;
  if (count == 0) {
    errors.push_back(
        {where, 0, 0, "", "LevelCreater", "levels", "the game needs at least one level"});
    return errors;
  }
  const json* canvas = FindComponentInScene(scene, "CanvasController");
  // Without a CanvasController there are no loop settings to hold against the list.
  if (!canvas) return errors;
  const std::optional<int64_t> maxLevel = IntField(*canvas, "maxLevel", kDefaultMaxLevel);
  const std::optional<int64_t> loopStart =
      IntField(*canvas, "loopStartLevel", kDefaultLoopStartLevel);
  const std::string range = " (levels are counted from 0; the list has " + std::to_string(count) +
                            ", so 0 to " + std::to_string(count - 1) + ")";
  // Also true for a value that was not an integer. With 11 levels, 10 is inside and 11 is outside.
  const auto outside = [&](const std::optional<int64_t>& value) {
    return !value || *value < 0 || *value >= count;
  };
  if (outside(maxLevel))
    errors.push_back({where, 0, 0, "", "CanvasController", "maxLevel",
                      "the last level before the loop is not in the level list" + range});
  if (outside(loopStart))
    errors.push_back({where, 0, 0, "", "CanvasController", "loopStartLevel",
                      "the level the loop goes back to is not in the level list" + range});
  // Compared only when both are in range, so a bad index is reported once. Equal values pass: a
  // loop from level 10 back to level 10 is accepted.
  if (!outside(maxLevel) && !outside(loopStart) && *loopStart > *maxLevel)
    errors.push_back({where, 0, 0, "", "CanvasController", "loopStartLevel",
                      "the loop goes back to level " + std::to_string(*loopStart) +
                          ", past maxLevel " + std::to_string(*maxLevel) +
                          ", so that level would repeat for ever"});
  return errors;
}

}  // namespace suntan
