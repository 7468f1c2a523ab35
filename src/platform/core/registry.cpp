/*
 * Looks up registered component types, records and enumerations, creates components from their
 * descriptions, and runs configured calls on them. The lookups return pointers into storage the
 * registry owns, or null when nothing matches. Creation stamps a component with its description,
 * which later answers what type it is. A configured call goes through InvokeConfiguredCall to
 * MethodInfo::Invoke, which converts the argument to the method's declared kind before the stored
 * function pointer unpacks it.
 */
#include "platform/core/registry.h"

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

// The first match wins. Extends puts base fields at the front, so an inherited field hides a later
// one of the same name, the opposite of FindMethod.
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

// When several names share a value, the one listed first is returned.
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

// Prefers the description stamped by Create. A component constructed any other way is looked up by
// its exact dynamic type; no base class is tried.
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
  if (!info) return nullptr;
  return Create(*info);
}

// Gives null for a type without a factory: an abstract one, or one that has no default
// constructor.
std::unique_ptr<suntan::Component> TypeRegistry::Create(const TypeInfo& info) const {
  if (!info.create) return nullptr;
  auto component = info.create();
  // The component keeps a bare pointer, so the description must outlive it. The order is copied,
  // so changing it afterwards does not reach existing components.
  component->typeInfo_ = &info;
  component->order_ = info.order;
  return component;
}

void RemapRecordAt(const std::type_index record, void* value, const RemapContext& ctx) {
  const RecordInfo* info = ctx.registry().FindRecord(record);
  if (!info) return;
  for (const FieldInfo& field : info->fields) field.Remap(value, ctx);
}

// Empty references, including those whose target has been destroyed, are skipped and stay empty.
// The method and the stored argument are left as they are.
void RemapConfiguredCalls(std::vector<ConfiguredCall>& calls, const RemapContext& ctx) {
  for (ConfiguredCall& call : calls) {
    if (call.target) call.target = static_cast<suntan::Component*>(ctx.Map(call.target.get()));
    if (call.object) call.object = static_cast<GameObject*>(ctx.Map(call.object.get()));
  }
}

void InvokeConfiguredCall(const ConfiguredCall& call, const Value& invokeArgument) {
  suntan::Component* target = call.target.get();
  // A call whose target is gone does nothing. A missing object does not stop it: the method then
  // receives null.
  if (!target || !call.method) return;
  call.method->Invoke(*target, call.object.get(),
                      call.passInvokeArgument ? invokeArgument : call.argument);
}

void MethodInfo::Invoke(Component& component, GameObject* object, const Value& value) const {
  // The typed callers read the argument with std::get, which throws on a mismatched alternative,
  // so the conversion has to come first.
  call(*this, component, object, ConvertArgument(value, argument));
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

}  // namespace suntan
