#include "platform/core/registry.h"

#include <cstdio>

#include "platform/core/json_number.h"
#include "platform/core/log.h"

namespace suntan {

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None:
      return "none";
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::String:
      return "string";
    case ValueKind::Color:
      return "Color";
    case ValueKind::Vec2:
      return "Vec2";
    case ValueKind::Vec3:
      return "Vec3";
    case ValueKind::Enum:
      return "enum";
  }
  return "?";
}

std::string ReadContext::fieldPath() const {
  std::string path;
  for (const std::string& part : fieldPath_) {
    if (!path.empty() && part.front() != '[') path += '.';
    path += part;
  }
  return path;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
  // Later registrations (a derived type's) win over inherited ones.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    if (it->name == method) return &*it;
  return nullptr;
}

const FieldInfo* RecordInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const std::string* EnumInfo::NameOf(int value) const {
  for (const auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

const int* EnumInfo::ValueOf(std::string_view name) const {
  for (const auto& [n, v] : values)
    if (n == name) return &v;
  return nullptr;
}

const TypeInfo* TypeRegistry::FindType(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::FindType(std::type_index type) const {
  auto it = typesByIndex_.find(type);
  return it == typesByIndex_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::TypeOf(const suntan::Component& component) const {
  if (component.typeInfo()) return component.typeInfo();
  return FindType(std::type_index(typeid(component)));
}

const RecordInfo* TypeRegistry::FindRecord(std::type_index type) const {
  auto it = records_.find(type);
  return it == records_.end() ? nullptr : it->second.get();
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::types() const {
  std::vector<const TypeInfo*> all;
  for (const auto& [name, info] : types_) all.push_back(info.get());
  return all;
}

std::unique_ptr<suntan::Component> TypeRegistry::Create(std::string_view name) const {
  const TypeInfo* info = FindType(name);
  if (!info || !info->create) return nullptr;
  auto component = info->create();
  component->typeInfo_ = info;
  component->order_ = info->order;
  return component;
}

std::string JsonTypeName(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "a value of another kind";
  }
}

void Codec<bool>::Read(bool& v, const json& j, ReadContext& ctx) {
  if (!j.is_boolean()) return ctx.Error("expected a boolean, got " + JsonTypeName(j));
  v = j.get<bool>();
}

void Codec<int>::Read(int& v, const json& j, ReadContext& ctx) {
  if (j.is_number_integer()) {
    const std::optional<int32_t> n = Int32(j);
    if (!n) return ctx.Error("integer " + j.dump() + " is out of range");
    v = *n;
    return;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d)) && d >= INT32_MIN && d <= INT32_MAX) {
      v = static_cast<int>(d);
      return;
    }
  }
  ctx.Error("expected an integer, got " + JsonTypeName(j));
}

void Codec<float>::Read(float& v, const json& j, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Error("expected a number, got " + JsonTypeName(j));
  const std::optional<float> value = FiniteFloat(j);
  if (!value) return ctx.Error("number " + j.dump() + " is out of range");
  v = *value;
}

void Codec<std::string>::Read(std::string& v, const json& j, ReadContext& ctx) {
  if (!j.is_string()) return ctx.Error("expected a string, got " + JsonTypeName(j));
  v = j.get<std::string>();
}

namespace {

bool ReadFloats(const json& j, float* out, size_t minCount, size_t maxCount, ReadContext& ctx,
                const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    ctx.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      ctx.Error(std::string("expected ") + what + ", got a list with " + JsonTypeName(j[i]));
      return false;
    }
    const std::optional<float> value = FiniteFloat(j[i]);
    if (!value) {
      ctx.Error("number " + j[i].dump() + " is out of range");
      return false;
    }
    out[i] = *value;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Codec<Vec2>::Read(Vec2& v, const json& j, ReadContext& ctx) {
  float f[2];
  if (ReadFloats(j, f, 2, 2, ctx, "a list of 2 numbers")) v = {f[0], f[1]};
}

void Codec<Vec3>::Read(Vec3& v, const json& j, ReadContext& ctx) {
  float f[3];
  if (ReadFloats(j, f, 3, 3, ctx, "a list of 3 numbers")) v = {f[0], f[1], f[2]};
}

void Codec<Quat>::Read(Quat& v, const json& j, ReadContext& ctx) {
  float f[3];
  if (ReadFloats(j, f, 3, 3, ctx, "Euler angles in degrees, a list of 3 numbers"))
    v = FromEuler({f[0], f[1], f[2]});
}

json Codec<Quat>::Write(const Quat& v, const WriteContext&) {
  const Vec3 e = ToEuler(v);
  return json::array({e.x, e.y, e.z});
}

void Codec<Color>::Read(Color& v, const json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {0, 0, 0, 1};
      bool ok = true;
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) ok = false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        v = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    return ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
  }
  float f[4] = {0, 0, 0, 1};
  if (ReadFloats(j, f, 3, 4, ctx, "a colour, a list of 3 or 4 numbers"))
    v = {f[0], f[1], f[2], f[3]};
}

bool ReadEnumValue(const EnumInfo* info, const json& j, ReadContext& ctx, int& out) {
  if (!info) {
    ctx.Error("enumeration type is not registered");
    return false;
  }
  if (j.is_string()) {
    const int* value = info->ValueOf(j.get<std::string>());
    if (!value) {
      std::string names;
      for (const auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
      ctx.Error("unknown " + info->name + " value \"" + j.get<std::string>() + "\" (one of " +
                names + ")");
      return false;
    }
    out = *value;
    return true;
  }
  if (j.is_number_integer()) {
    const std::optional<int32_t> number = Int32(j);
    const int n = number.value_or(0);
    if (!number || !info->NameOf(n)) {
      ctx.Error("no " + info->name + " has the number " + j.dump());
      return false;
    }
    out = n;
    return true;
  }
  ctx.Error("expected a " + info->name + " name, got " + JsonTypeName(j));
  return false;
}

std::string ObjectPathOf(const Object* object) {
  if (const auto* go = dynamic_cast<const GameObject*>(object)) return go->path();
  if (const auto* c = dynamic_cast<const suntan::Component*>(object)) return c->gameObject().path();
  return {};
}

void ReadRecord(const RecordInfo* info, const std::string& cppName, void* record, const json& j,
                ReadContext& ctx) {
  if (!info) return ctx.Error("record type " + cppName + " is not registered");
  if (!j.is_object())
    return ctx.Error("expected a " + info->name + " record (an object), got " + JsonTypeName(j));
  for (const auto& [key, value] : j.items()) {
    const FieldInfo* field = info->FindField(key);
    if (!field) {
      ctx.Error("unknown field \"" + key + "\" in a " + info->name + " record");
      continue;
    }
    ctx.PushField(key);
    field->read(record, value, ctx);
    ctx.PopField();
  }
}

json WriteRecord(const RecordInfo* info, const void* record, const WriteContext& ctx) {
  if (!info) return nullptr;
  json out = json::object();
  for (const FieldInfo& field : info->fields) out[field.name] = field.write(record, ctx);
  return out;
}

void RemapRecord(const RecordInfo* info, void* record, const RemapContext& ctx) {
  if (!info) return;
  for (const FieldInfo& field : info->fields)
    if (field.remap) field.remap(record, ctx);
}

namespace {

bool ReadNumbers(const json& j, size_t minCount, size_t maxCount, float* out) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::optional<float> value = FiniteFloat(j[i]);
    if (!value) return false;
    out[i] = *value;
  }
  return true;
}

bool ReadArgument(const json& j, ValueKind kind, Value& out) {
  float f[4] = {0, 0, 0, 1};
  switch (kind) {
    case ValueKind::None:
      return true;
    case ValueKind::Bool:
      if (!j.is_boolean()) return false;
      out = j.get<bool>();
      return true;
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
      if (!ReadNumbers(j, 3, 4, f)) return false;
      out = Color(f[0], f[1], f[2], f[3]);
      return true;
    case ValueKind::Vec2:
      if (!ReadNumbers(j, 2, 2, f)) return false;
      out = Vec2(f[0], f[1]);
      return true;
    case ValueKind::Vec3:
      if (!ReadNumbers(j, 3, 3, f)) return false;
      out = Vec3(f[0], f[1], f[2]);
      return true;
  }
  return false;
}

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
  ctx.ResolveLater(object->get<std::string>(), [&call](GameObject* target) -> std::string {
    call.object = target;
    return {};
  });
}

}  // namespace

void ReadConfiguredCalls(std::vector<ConfiguredCall>& calls, ValueKind invokeKind, const json& j,
                         ReadContext& ctx) {
  if (!j.is_array()) return ctx.Error("expected a list of calls, got " + JsonTypeName(j));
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
      ctx.PopField();
      continue;
    }
    for (const auto& [key, value] : entry.items()) {
      if (key != "target" && key != "component" && key != "method" && key != "argument" &&
          key != "dynamic" && key != "object")
        ctx.Error("unknown key \"" + key + "\" in a call");
    }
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
        if (method->argument != invokeKind &&
            !(method->argument == ValueKind::Enum && invokeKind == ValueKind::Int))
          ctx.Error(typeName + "." + methodName + " takes " + ValueKindName(method->argument) +
                    ", but the list passes " + ValueKindName(invokeKind));
      } else if (method->argument != ValueKind::None) {
        if (!entry.contains("argument") ||
            !ReadArgument(entry["argument"], method->argument, call.argument))
          ctx.Error(typeName + "." + methodName + " needs an \"argument\" of type " +
                    ValueKindName(method->argument));
      } else if (entry.contains("argument")) {
        ctx.Error(typeName + "." + methodName + " takes no argument");
      }
      ReadCallObject(call, entry, typeName + "." + methodName, ctx);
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

json WriteConfiguredCalls(const std::vector<ConfiguredCall>& calls) {
  json out = json::array();
  for (const ConfiguredCall& call : calls) {
    std::string text = call.target ? call.target->gameObject().path() : std::string("(none)");
    if (call.method) text += "." + call.method->name;
    out.push_back(text);
  }
  return out;
}

void RemapConfiguredCalls(std::vector<ConfiguredCall>& calls, const RemapContext& ctx) {
  for (ConfiguredCall& call : calls) {
    if (call.target) call.target = static_cast<suntan::Component*>(ctx.Map(call.target.get()));
    if (call.object) call.object = static_cast<GameObject*>(ctx.Map(call.object.get()));
  }
}

void InvokeConfiguredCall(const ConfiguredCall& call, const Value& invokeArgument) {
  suntan::Component* target = call.target.get();
  if (!target || !call.method) return;
  call.method->invoke(*target, call.object.get(),
                      call.passInvokeArgument ? invokeArgument : call.argument);
}

Value ConvertArgument(const Value& value, ValueKind kind) {
  switch (kind) {
    case ValueKind::None:
      return {};
    case ValueKind::Bool:
      if (auto* b = std::get_if<bool>(&value)) return *b;
      if (auto* i = std::get_if<int>(&value)) return *i != 0;
      return false;
    case ValueKind::Int:
    case ValueKind::Enum:
      if (auto* i = std::get_if<int>(&value)) return *i;
      if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
      if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
      return 0;
    case ValueKind::Float:
      if (auto* f = std::get_if<float>(&value)) return *f;
      if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
      return 0.0f;
    case ValueKind::String:
      if (auto* s = std::get_if<std::string>(&value)) return *s;
      return std::string();
    case ValueKind::Color:
      if (auto* c = std::get_if<Color>(&value)) return *c;
      return Color();
    case ValueKind::Vec2:
      if (auto* v = std::get_if<Vec2>(&value)) return *v;
      return Vec2(0);
    case ValueKind::Vec3:
      if (auto* v = std::get_if<Vec3>(&value)) return *v;
      return Vec3(0);
  }
  return {};
}

json ReadField(const TypeRegistry& registry, const suntan::Component& component,
               std::string_view field, const WriteContext& ctx) {
  const TypeInfo* type = registry.TypeOf(component);
  if (!type) return nullptr;
  const FieldInfo* info = type->FindField(field);
  if (!info) return nullptr;
  return info->write(&component, ctx);
}

}  // namespace suntan
