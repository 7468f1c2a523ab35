#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/asset_store.h"
#include "platform/content/codec.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/text_out.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"

namespace suntan {

class Runtime;

// A field to show in every trace line: "Type.field", of the first component
// of Type. "Type.field[2]" is an element of a list field, "Type.field.length"
// its length, and "Path/To/Object:Type.field" reads the component on that
// object ("Props/SunCreamSpace/SunCream:SkinnedMeshRenderer.blendShapeWeights[0]").
struct Watch {
  std::string name;
  const TypeInfo* type = nullptr;
  std::string field;
  std::string objectPath;       // empty: the first component of the type anywhere
  std::optional<size_t> index;  // an element of a list
  bool length = false;          // the length of a list
};

// The watch for "Type.field", or nullopt with the reason.
std::optional<Watch> ParseWatch(const TypeRegistry& registry, const std::string& text,
                                std::string& error);

// The first component of the watch's type on a scene object (creation order,
// shown or hidden); null when there is none.
nlohmann::json ReadWatch(const Runtime& runtime, const Watch& watch, const WriteContext& context);

// Floats as the game holds them: 0.1f reads 0.1, not 0.10000000149011612.
void ShortenFloats(nlohmann::json& value);

// Writes one JSON object a line per frame: frame, time, scene, the watched
// fields, and what the frame logged, sent to analytics, wrote to the
// preferences and loaded. Whatever happens before the first frame (the boot
// scene's load) goes into the first line.
class TraceRecorder {
 public:
  // `objects`: paths of objects whose active flag, world position and screen
  // position (through the main camera) go in every line.
  TraceRecorder(TextOut& out, const Runtime& runtime, const TypeRegistry& registry,
                const AssetStore& assets, std::vector<Watch> watches,
                std::vector<std::string> objects = {});
  ~TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  void Observe(PreferenceStore* preferences, Analytics* analytics);
  void SceneLoaded(int index, const std::string& file, bool built);
  // The line of the frame that has just run.
  void WriteFrame();

 private:
  static nlohmann::json Empty() { return nlohmann::json::array(); }

  TextOut& out_;
  const Runtime& runtime_;
  const TypeRegistry& registry_;
  const AssetStore& assets_;
  std::vector<Watch> watches_;
  std::vector<std::string> objects_;
  nlohmann::json log_ = Empty();
  nlohmann::json analytics_ = Empty();
  nlohmann::json prefs_ = Empty();
  nlohmann::ordered_json loads_ = nlohmann::ordered_json::array();
  ScopedLogSink sink_;
  PreferenceStore* preferences_ = nullptr;
  Analytics* analytics_service_ = nullptr;
  ObserverId preferencesObserver_ = 0;
  ObserverId analyticsObserver_ = 0;
};

}  // namespace suntan
