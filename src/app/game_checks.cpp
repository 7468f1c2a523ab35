/*
 * Checks rules of the game that well-formed content can still break: the game scene must be
 * listed, it must have levels, and the level loop must stay within them. CheckGameFlow reads the
 * boot scene and then the game scene, and returns at the first gap that leaves nothing further to
 * check. The loop's settings come last and can give several errors at once. FieldOf and IntField
 * read the component fields, and FieldError says where a bad one was written.
 */
#include "app/game_checks.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/stencil_bake.h"
#include "platform/content/content.h"
#include "platform/content/json_read.h"

namespace suntan {

namespace {

using json = nlohmann::json;

// An index into the scenes list, where 0 is the boot scene. The error for a short list spells out
// "scene 1", so the two change together.
constexpr int kGameScene = 1;

// CanvasController's own defaults, for a scene that leaves them out.
constexpr int kDefaultMaxLevel = 10;
constexpr int kDefaultLoopStartLevel = 10;

// Null means the field is absent; a field written as JSON null still gives a pointer. It points
// into the document itself, not a copy, and FieldError hands it on to ask about includes.
const json* FieldOf(const json& component, const char* field) {
  const auto fields = component.find("fields");
  if (fields == component.end() || !fields->is_object()) return nullptr;
  const auto value = fields->find(field);
  return value == fields->end() ? nullptr : &*value;
}

// As the loader reads an integer field: 23 and 23.0 alike.
std::optional<int64_t> IntField(const json& component, const char* field, int64_t fallback) {
  // An absent field gives the fallback, while one that is present but no 32-bit integer gives
  // nullopt, so the caller can tell the two apart.
  const json* value = FieldOf(component, field);
  if (!value) return fallback;
  if (const std::optional<int32_t> whole = Int32(*value)) return *whole;
  if (!value->is_number_float()) return std::nullopt;
  const double d = value->get<double>();
  // Written as a negated range so that NaN is refused too. It comes before the cast, which is
  // undefined for a double out of range. 23.5 fails because its floor is 23.
  if (!(d >= INT32_MIN && d <= INT32_MAX) || d != std::floor(d)) return std::nullopt;
  return static_cast<int64_t>(d);
}

// An error of a component's field, named where its value was written: the
// included file and the JSON pointer in it when an include put it there.
LoadError FieldError(Content& content, const std::string& file, const json& component,
                     const char* type, const char* field, std::string message) {
  const json* value = FieldOf(component, field);
  // Here the pointer takes the field's place and the type stays empty, so the message itself names
  // the field and the scene.
  if (const IncludeSite* site = value ? content.IncludeOf(value) : nullptr)
    return {site->file,
            0,
            0,
            "",
            "",
            site->pointer,
            std::move(message) + " (" + type + "." + field + " in " + file + ")"};
  return {file, 0, 0, "", type, field, std::move(message)};
}

}  // namespace

std::vector<LoadError> CheckGameFlow(Content& content) {
  std::vector<LoadError> errors;
  const auto& scenes = content.settings().scenes;
  // A scene that does not parse is the content check's to report.
  const json* boot = scenes.empty() ? nullptr : content.ReadDocument(scenes[0]);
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
  const json* game = content.ReadDocument(scenes[kGameScene]);
  if (!game) return errors;
  const json& scene = *game;
  const json* creater = FindComponentInScene(scene, "LevelCreater");
  if (!creater) {
    errors.push_back({where, 0, 0, "", "LevelCreater", "",
                      "the game scene has no LevelCreater, so no levels to play"});
    return errors;
  }
  const json* levels = FieldOf(*creater, "levels");
  // A missing list, one that is no array and an empty one all count as 0 and share one error.
  const int64_t count = levels && levels->is_array() ? static_cast<int64_t>(levels->size()) : 0;
  if (count == 0) {
    errors.push_back(FieldError(content, where, *creater, "LevelCreater", "levels",
                                "the game needs at least one level"));
    return errors;
  }
  const json* canvas = FindComponentInScene(scene, "CanvasController");
  // Without a CanvasController there are no loop settings to check, which is no error here.
  if (!canvas) return errors;
  // Defaults are held to the list as well: with 5 levels and no maxLevel, the 10 lies outside 0 to
  // 4 and is reported.
  const std::optional<int64_t> maxLevel = IntField(*canvas, "maxLevel", kDefaultMaxLevel);
  const std::optional<int64_t> loopStart =
      IntField(*canvas, "loopStartLevel", kDefaultLoopStartLevel);
  const std::string range = " (levels are counted from 0; the list has " + std::to_string(count) +
                            ", so 0 to " + std::to_string(count - 1) + ")";
  // A value that is no integer counts as outside, so it gets the same message as one out of range.
  const auto outside = [&](const std::optional<int64_t>& value) {
    return !value || *value < 0 || *value >= count;
  };
  const auto error = [&](const char* field, std::string message) {
    errors.push_back(
        FieldError(content, where, *canvas, "CanvasController", field, std::move(message)));
  };
  if (outside(maxLevel))
    error("maxLevel", "the last level before the loop is not in the level list" + range);
  if (outside(loopStart))
    error("loopStartLevel", "the level the loop goes back to is not in the level list" + range);
  // Compared only when both are in the list, which also makes the dereferences valid and avoids a
  // second error for one bad value. Equal values pass; 7 with a maxLevel of 5 does not.
  if (!outside(maxLevel) && !outside(loopStart) && *loopStart > *maxLevel)
    error("loopStartLevel", "the loop goes back to level " + std::to_string(*loopStart) +
                                ", past maxLevel " + std::to_string(*maxLevel) +
                                ", so that level would repeat for ever");
  return errors;
}

}  // namespace suntan
