/*
 * Turns the state of a running game into trace lines. ParseWatch checks a watch's text against the
 * type registry once, and ReadWatch then uses the result to read the live component each time a
 * line is written. Between lines, the log sink, the two observers and SceneLoaded append to arrays
 * held by the recorder. WriteFrame moves those arrays into the line and leaves empty ones, so an
 * event shows up in the next line written after it and not again.
 */
#include "app/trace.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "platform/audio/mixer.h"
#include "platform/content/content.h"
#include "platform/core/float_chars.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/text_out.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/rect_transform.h"

namespace suntan {

using json = nlohmann::json;

namespace {

// Where an object shows on screen, [x, y, width, height] in pixels from the
// bottom-left: a UI element's rect, or the bounds of the meshes drawn by it
// and its children; null when it shows nothing.
json ScreenRectOf(GameObject& object, const Camera* camera) {
  if (!object.activeInHierarchy()) return nullptr;
  // A UI element answers with its own rect, whether or not there is a camera; its children are not
  // looked at.
  if (auto* rect = object.GetComponent<RectTransform>()) {
    const Rect r = rect->GetScreenRect();
    return {r.x, r.y, r.width, r.height};
  }
  if (!camera) return nullptr;
  // Low starts at the largest float and high at the lowest, so the first corner replaces both. If
  // no corner is ever taken these extremes are still in place, which is why `any` is tested before
  // the subtraction.
  Vec2 low{std::numeric_limits<float>::max()}, high{std::numeric_limits<float>::lowest()};
  bool any = false;
  std::vector<GameObject*> pending{&object};
  while (!pending.empty()) {
    GameObject* const current = pending.back();
    pending.pop_back();
    // Dropped before its children are pushed, so a hidden object takes its whole branch out of the
    // bounds.
    if (!current->activeInHierarchy()) continue;
    for (int i = 0; i < current->transform().childCount(); ++i)
      pending.push_back(&current->transform().GetChild(i)->gameObject());
    for (const MeshRenderer* renderer : current->GetComponents<MeshRenderer>()) {
      if (!renderer->enabled() || !renderer->mesh) continue;
      const Bounds bounds = renderer->mesh->ComputeBounds();
      const Mat4 toWorld = current->transform().localToWorldMatrix();
      // Rotation and perspective can make any corner of the mesh's box the outermost one on
      // screen, so all eight are projected. The result encloses the box, and so can be larger than
      // the visible mesh.
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 s = camera->WorldToScreenPoint(Vec3(toWorld * Vec4(bounds.corner(corner), 1)));
        low = glm::min(low, Vec2(s));
        high = glm::max(high, Vec2(s));
        any = true;
      }
    }
  }
  if (!any) return nullptr;
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// Narrows to float, prints that float in short form and reads the text back as a double. For
// example, 0.7f widened to double is 0.699999988079071, but the text 0.7 reads back as the double
// that JSON prints as 0.7.
double ShortestFloat(double value) {
  const float f = static_cast<float>(value);
  char text[32];
  const auto [end, ec] = ShortestChars(text, text + sizeof(text), f);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace

std::optional<Watch> ParseWatch(const TypeRegistry& registry, const std::string& text,
                                std::string& error) {
  Watch watch;
  watch.name = text;
  std::string rest = text;
  // Splits at the last colon, so an object path may itself contain colons.
  if (const size_t colon = rest.rfind(':'); colon != std::string::npos) {
    watch.objectPath = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
  }
  // The suffix comes off before the type and field are split; otherwise "Type.list.length" would
  // give the field name "list.length". Only one suffix is taken: "Type.list[2].length" leaves
  // "list[2]" as the field name, which then has to pass the field check.
  if (rest.ends_with(".length")) {
    watch.length = true;
    rest.resize(rest.size() - std::string_view(".length").size());
  } else if (rest.ends_with("]")) {
    const size_t open = rest.rfind('[');
    size_t index = 0;
    // Without a '[' this points at the start of the text only to stay a valid pointer; the test
    // below turns the watch down. That test also refuses "[]", "[2x]", "[-1]" and a number too
    // large for size_t.
    const char* first = rest.data() + (open == std::string::npos ? 0 : open + 1);
    const char* last = rest.data() + rest.size() - 1;
    const auto [at, ec] = std::from_chars(first, last, index);
    if (open == std::string::npos || ec != std::errc() || at != last || first == last) {
      error = "--watch " + text + ": an element is written [N], N a whole number";
      return std::nullopt;
    }
    watch.index = index;
    rest.resize(open);
  }
  const size_t dot = rest.find('.');
  const std::string typeName = rest.substr(0, dot);
  const std::string field = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
  // Names are checked here so that a misspelt watch is reported with a reason, instead of reading
  // as null in each line.
  const TypeInfo* type = registry.FindType(typeName);
  if (!type) {
    error = "--watch " + text + ": there is no component type '" + typeName + "'";
    return std::nullopt;
  }
  if (!type->FindField(field)) {
    std::string names;
    for (const FieldInfo& f : type->fields) names += (names.empty() ? "" : ", ") + f.name;
    error = "--watch " + text + ": " + typeName + " has no field '" + field +
            "' (its fields: " + (names.empty() ? std::string("none") : names) + ")";
    return std::nullopt;
  }
  // ReadWatch dereferences the type without a check, so a watch must have come this far before it
  // is read.
  watch.type = type;
  watch.field = field;
  return watch;
}

namespace {

// The watched value out of the whole field: an element, a length, or itself.
json Pick(json value, const Watch& watch) {
  // The length of something that is not a list is null, not zero.
  if (watch.length) return value.is_array() ? json(value.size()) : json(nullptr);
  if (watch.index) {
    // An index past the end reads as null rather than failing, since a list's size can differ from
    // frame to frame.
    if (!value.is_array() || *watch.index >= value.size()) return nullptr;
    // The element lives inside `value`, so it is copied out before `value` is overwritten.
    value = json(value[*watch.index]);
  }
  ShortenFloats(value);
  return value;
}

}  // namespace

json ReadWatch(const Runtime& runtime, const Watch& watch, const WriteContext& context) {
  // Returns nullopt when the object has no such component, and a JSON null when the component is
  // there but its value is null. The search below therefore stops at the first component found,
  // even if it reads null.
  const auto read = [&](const GameObject& object) -> std::optional<json> {
    for (const auto& component : object.components()) {
      if (!watch.type->isInstance(*component)) continue;
      return Pick(ReadField(context.registry(), *component, watch.field, context), watch);
    }
    return std::nullopt;
  };
  if (!watch.objectPath.empty()) {
    const GameObject* object = runtime.Find(watch.objectPath);
    std::optional<json> value = object ? read(*object) : std::nullopt;
    return value ? *value : json(nullptr);
  }
  for (const auto& object : runtime.objects()) {
    // Templates and objects about to be destroyed are passed over in this search only; an object
    // named by path is read without this test.
    if (object->isTemplate() || object->destroyRequested()) continue;
    if (std::optional<json> value = read(*object)) return *value;
  }
  return nullptr;
}

void ShortenFloats(json& value) {
  if (value.is_number_float()) {
    // Replaces the number in place. Integers, strings and booleans are left alone, and lists and
    // objects are walked to any depth.
    value = ShortestFloat(value.get<double>());
  } else if (value.is_structured()) {
    for (json& element : value) ShortenFloats(element);
  }
}

// The sink's callback appends to log_, so log_ is declared before sink_ in the class: it exists
// before the first line can arrive and is destroyed after the sink.
TraceRecorder::TraceRecorder(TextOut& out, const Runtime& runtime, const TypeRegistry& registry,
                             const AssetStore& assets, std::vector<Watch> watches,
                             std::vector<std::string> objects)
    : out_(out),
      runtime_(runtime),
      registry_(registry),
      assets_(assets),
      watches_(std::move(watches)),
      objects_(std::move(objects)),
      sink_([this](LogLevel level, std::string_view line) {
        log_.push_back(std::string(LogLevelPrefix(level)) + std::string(line));
      }) {}

// The observers hold `this`, so they are removed before the recorder goes. The store and the
// analytics are kept as plain pointers and must outlive it.
TraceRecorder::~TraceRecorder() {
  if (preferences_) preferences_->RemoveWriteObserver(preferencesObserver_);
  if (analytics_service_) analytics_service_->RemoveEventObserver(analyticsObserver_);
}

// Either argument may be null, and its array then stays empty in the trace. Call it once, because
// only the latest observer id is kept for removal.
void TraceRecorder::Observe(PreferenceStore* preferences, Analytics* analytics) {
  if (preferences) {
    preferences_ = preferences;
    preferencesObserver_ = preferences->AddWriteObserver(
        [this](const PreferenceWrite& write) { prefs_.push_back(ToJson(write)); });
  }
  if (analytics) {
    analytics_service_ = analytics;
    analyticsObserver_ = analytics->AddEventObserver(
        [this](const AnalyticsEvent& event) { analytics_.push_back(ToJson(event)); });
  }
}

void TraceRecorder::SceneLoaded(int index, const std::string& file, bool built) {
  nlohmann::ordered_json load = {{"scene", index}, {"file", file}};
  // The key is written only for a load that failed, so a reader tests for its presence.
  if (!built) load["failed"] = true;
  loads_.push_back(std::move(load));
}

void TraceRecorder::WriteFrame() {
  const ContentWriteContext context(registry_, assets_);
  nlohmann::ordered_json watch = nlohmann::ordered_json::object();
  // The key is the watch's full text, so the same watch given twice yields one entry.
  for (const Watch& w : watches_) watch[w.name] = ReadWatch(runtime_, w, context);
  nlohmann::ordered_json line;
  line["frame"] = runtime_.frame();
  line["time"] = ShortestFloat(runtime_.time().timeAsDouble());
  line["scene"] = runtime_.activeScene();
  line["watch"] = std::move(watch);
  if (!objects_.empty()) {
    // Where each probed object is, so that scripts can aim at it.
    Runtime& runtime = const_cast<Runtime&>(runtime_);
    const Camera* camera = Camera::main(runtime);
    nlohmann::ordered_json probes = nlohmann::ordered_json::object();
    for (const std::string& path : objects_) {
      GameObject* object = runtime.Find(path);
      if (!object) {
        // A path that finds nothing gives null for the whole entry, while a hidden object still
        // gets an entry, with "active" false and a null rect.
        probes[path] = nullptr;
        continue;
      }
      const Vec3 p = object->transform().position();
      json position = {p.x, p.y, p.z};
      json screen = nullptr;
      // Without a main camera the screen position stays null, and so does the rect of anything but
      // a UI element.
      if (camera) {
        const Vec3 s = camera->WorldToScreenPoint(p);
        screen = {s.x, s.y};
      }
      json rect = ScreenRectOf(*object, camera);
      ShortenFloats(position);
      ShortenFloats(screen);
      ShortenFloats(rect);
      probes[path] = {{"active", object->activeInHierarchy()},
                      {"position", position},
                      {"screen", screen},
                      {"rect", rect}};
    }
    line["objects"] = std::move(probes);
  }
  line["log"] = std::exchange(log_, Empty());
  line["analytics"] = std::exchange(analytics_, Empty());
  line["prefs"] = std::exchange(prefs_, Empty());
  line["load"] = std::exchange(loads_, nlohmann::ordered_json::array());
  // Only frames that started a sound carry the key, so silent traces stay as they were.
  if (Mixer* const mixer = runtime_.service<Mixer>()) {
    if (auto sounds = mixer->TakeStartedSounds(); !sounds.empty()) line["sound"] = sounds;
  }
  // A log line need not be valid UTF-8; the trace must stay readable anyway.
  out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace suntan
