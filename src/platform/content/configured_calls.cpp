// Configured calls, as content writes them and the trace shows them.

#include <optional>

#include "platform/content/codec.h"

namespace suntan {

namespace {

// Gives only yes or no and drops `failedAt`, because the caller words one error for the whole
// argument. The length test must come before ReadNumbers, which writes into a fixed array.
bool ReadArgumentNumbers(const json& j, size_t minCount, size_t maxCount, float* out) {
  size_t failedAt = 0;
  return j.is_array() && j.size() >= minCount && j.size() <= maxCount &&
         ReadNumbers(j, out, failedAt);
}

// Reads one fixed argument without reporting anything: on false `out` is unchanged, and
// ReadConfiguredCalls names the method and the type it needs. Colours are taken as number lists
// only, not as "#rrggbb", and three numbers leave alpha at 1.
bool ReadArgument(const json& j, ValueKind kind, Value& out) {
  float f[4] = {0, 0, 0, 1};
  switch (kind) {
    case ValueKind::None:
      return true;
    case ValueKind::Bool:
      if (!j.is_boolean()) return false;
      out = j.get<bool>();
      return true;
    // ReadConfiguredCalls handles registered enumerations itself, so an Enum gets here only when
    // its type is not registered, and any 32-bit number passes.
    case ValueKind::Int:
    case ValueKind::Enum:
      if (!Int32(j)) return false;
      out = *Int32(j);
      return true;
    case ValueKind::Float:
      if (!FiniteFloat(j)) return false;
      out = *FiniteFloat(j);
      return true;
    case ValueKind::String:
      if (!j.is_string()) return false;
      out = j.get<std::string>();
      return true;
    case ValueKind::Color:
      if (!ReadArgumentNumbers(j, 3, 4, f)) return false;
      out = Color(f[0], f[1], f[2], f[3]);
      return true;
    case ValueKind::Vec2:
      if (!ReadArgumentNumbers(j, 2, 2, f)) return false;
      out = Vec2(f[0], f[1]);
      return true;
    case ValueKind::Vec3:
      if (!ReadArgumentNumbers(j, 3, 3, f)) return false;
      out = Vec3(f[0], f[1], f[2]);
      return true;
  }
  return false;
}

// `call.method` must be set before this runs. An "object" is an error for a method that takes none
// and required for one that does.
void ReadCallObject(ConfiguredCall& call, const json& entry, const std::string& name,
                    ReadContext& ctx) {
  const auto object = entry.find("object");
  if (!call.method->takesObject) {
    if (object != entry.end()) ctx.Error(name + " takes no \"object\"");
    return;
  }
  if (object == entry.end() || !object->is_string()) {
    ctx.Error(name + " needs an \"object\": the path of a scene object");
    return;
  }
  // Keeps a reference to the call until the scene objects exist, so the vector that holds it must
  // not grow or move before then.
  ctx.ResolveLater(object->get<std::string>(), [&call](GameObject* target) -> std::string {
    call.object = target;
    return {};
  });
}

}  // namespace

void ReadConfiguredCalls(std::vector<ConfiguredCall>& calls, ValueKind invokeKind, const json& j,
                         ReadContext& ctx) {
  if (!j.is_array()) return ctx.Error("expected a list of calls, got " + JsonTypeName(j));
  // Clearing first makes each entry a fresh ConfiguredCall, with nothing left from an earlier
  // read. The full size is set before the loop because the callbacks below hold references to the
  // elements, which a later growth would break.
  calls.clear();
  calls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.PushField("[" + std::to_string(i) + "]");
    const json& entry = j[i];
    ConfiguredCall& call = calls[i];
    if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
        !entry.contains("component") || !entry["component"].is_string() ||
        !entry.contains("method") || !entry["method"].is_string()) {
      ctx.Error("a call needs \"target\", \"component\" and \"method\" strings");
      // This early exit needs its own pop to keep the field path balanced. The entry stays in the
      // list as a default call, so those after it keep their index.
      ctx.PopField();
      continue;
    }
    // Stray keys are reported, but the call is still read, so other mistakes in it show up in the
    // same pass.
    for (const std::string& key :
         UnknownKeys(entry, {"target", "component", "method", "argument", "dynamic", "object"}))
      ctx.Error("unknown key \"" + key + "\" in a call");
    const std::string typeName = entry["component"].get<std::string>();
    const std::string methodName = entry["method"].get<std::string>();
    const TypeInfo* type = ctx.registry().FindType(typeName);
    const MethodInfo* method = type ? type->FindMethod(methodName) : nullptr;
    if (!type) {
      ctx.Error("unknown component type \"" + typeName + "\" in a call");
    } else if (!method) {
      ctx.Error(typeName + " has no callable method \"" + methodName + "\"");
    } else {
      call.method = method;
      call.passInvokeArgument = entry.value("dynamic", false);
      if (call.passInvokeArgument) {
        // The list's value must be of the kind the method takes, with one exception: a list that
        // passes an Int may call a method that takes an Enum. The reverse, an Enum passed to an
        // Int method, is an error.
        if (method->argument != invokeKind &&
            !(method->argument == ValueKind::Enum && invokeKind == ValueKind::Int))
          ctx.Error(typeName + "." + methodName + " takes " + ValueKindName(method->argument) +
                    ", but the list passes " + ValueKindName(invokeKind));
      } else if (const EnumInfo* named = method->argument == ValueKind::Enum
                                             ? ctx.registry().FindEnum(method->argumentEnum)
                                             : nullptr) {
        // A name or a number, but only one the enumeration has.
        int number = 0;
        if (!entry.contains("argument"))
          ctx.Error(typeName + "." + methodName + " needs an \"argument\" of type " + named->name);
        else if (ReadEnumValue(named, entry["argument"], ctx, number))
          call.argument = number;
      } else if (method->argument != ValueKind::None) {
        if (!entry.contains("argument") ||
            !ReadArgument(entry["argument"], method->argument, call.argument))
          ctx.Error(typeName + "." + methodName + " needs an \"argument\" of type " +
                    ValueKindName(method->argument));
      } else if (entry.contains("argument")) {
        ctx.Error(typeName + "." + methodName + " takes no argument");
      }
      // Runs even after a bad argument, so a wrong "object" or "target" in the same entry is
      // reported as well.
      ReadCallObject(call, entry, typeName + "." + methodName, ctx);
      // The target's components can be searched only once the object is built. The first one that
      // `isInstance` accepts becomes the target, so with two of the same type the earlier one gets
      // the call. `typeName` is copied because the callback outlives this loop pass.
      ctx.ResolveLater(entry["target"].get<std::string>(),
                       [&call, type, typeName](GameObject* object) -> std::string {
                         for (const auto& c : object->components()) {
                           if (type->isInstance(*c)) {
                             call.target = c.get();
                             return {};
                           }
                         }
                         return "object '" + object->path() + "' has no " + typeName;
                       });
    }
    ctx.PopField();
  }
}

// Writes short text for people to read, not the objects that ReadConfiguredCalls takes: a call of
// Open on the object Door becomes "Door.Open", without the component type or argument. A call
// whose target was not found shows as "(none).Open", and one without a method as the path alone.
json WriteConfiguredCalls(const std::vector<ConfiguredCall>& calls) {
  json out = json::array();
  for (const ConfiguredCall& call : calls) {
    std::string text = call.target ? call.target->gameObject().path() : std::string("(none)");
    if (call.method) text += "." + call.method->name;
    out.push_back(text);
  }
  return out;
}

}  // namespace suntan
