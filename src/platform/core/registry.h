#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/named_enum.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace suntan {

using json = nlohmann::json;
class TypeRegistry;

// What a field reader needs from the loader. Errors carry the field path that
// the reader pushes; object references resolve once the whole file is built.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  virtual const TypeRegistry& registry() const = 0;
  virtual void Error(const std::string& message) = 0;
  // `bind` returns an error message, or an empty string when it took the object.
  virtual void ResolveLater(const std::string& path,
                            std::function<std::string(GameObject*)> bind) = 0;
  virtual std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) = 0;
  virtual GameObject* LoadTemplate(const std::string& path) = 0;

  void PushField(std::string name) { fieldPath_.push_back(std::move(name)); }
  void PopField() { fieldPath_.pop_back(); }
  std::string fieldPath() const;

 private:
  std::vector<std::string> fieldPath_;
};

class WriteContext {
 public:
  explicit WriteContext(const TypeRegistry& registry) : registry_(registry) {}
  virtual ~WriteContext() = default;
  const TypeRegistry& registry() const { return registry_; }
  virtual std::string AssetPath(const void*) const { return {}; }

 private:
  const TypeRegistry& registry_;
};

// Originals to copies while a tree is copied.
class RemapContext {
 public:
  explicit RemapContext(const TypeRegistry& registry) : registry_(registry) {}
  const TypeRegistry& registry() const { return registry_; }
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  Object* Map(Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
  }

 private:
  const TypeRegistry& registry_;
  std::unordered_map<const Object*, Object*> map_;
};

// One configured field. `owner` is the Component* for a component type and the
// record itself for a record type.
struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(void* owner, const json&, ReadContext&)> read;
  std::function<json(const void* owner, const WriteContext&)> write;
  std::function<void(const void* source, void* target)> copy;
  std::function<void(void* owner, const RemapContext&)> remap;  // empty: no references
};

struct MethodInfo {
  std::string name;
  ValueKind argument = ValueKind::None;
  std::string argumentTypeName;
  // The call names a scene object as well ("object": "Path"), passed first.
  bool takesObject = false;
  std::type_index argumentEnum = typeid(void);  // the enumeration an Enum argument belongs to
  std::function<void(Component&, GameObject* object, const Value&)> invoke;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  int order = 0;  // execution order: lower runs first, 0 by default
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::function<bool(const Component&)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
};

struct RecordInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;
  const FieldInfo* FindField(std::string_view field) const;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::string* NameOf(int value) const;
  const int* ValueOf(std::string_view name) const;
};

template <class T>
class TypeBuilder;
template <class T>
class RecordBuilder;

// What a content check found wrong with one object.
struct ContentFinding {
  std::string component;
  std::string field;
  std::string message;
};

// A rule over authored objects that no single field can state: a tag that
// needs a component, a name that a referenced object must carry. Content runs
// every check on every object of each file it builds, once the file's
// references are resolved; `templateRoot` is set for the root of a template file.
using ContentCheck = std::function<void(const GameObject& object, bool templateRoot,
                                        std::vector<ContentFinding>& findings)>;

// Component types, records and enumerations by name, with their configured
// fields and callable methods: what content loading, configured callbacks and
// the headless trace read and write.
class TypeRegistry {
 public:
  template <class T>
  TypeBuilder<T> Component(std::string name);
  template <class T>
  RecordBuilder<T> Record(std::string name);
  template <class E>
  void Enum(std::string name, std::vector<std::pair<std::string, E>> values);
  // An enumeration declared with SUNTAN_NAMED_ENUM, under its own names.
  template <NamedEnum E>
  void Enum();
  // A component type or a record under `name`, with what its static Bind
  // declares (a component type without configured fields needs no Bind).
  template <class T>
  void Add(std::string name);

  const TypeInfo* FindType(std::string_view name) const;
  const TypeInfo* FindType(std::type_index type) const;
  const TypeInfo* TypeOf(const suntan::Component& component) const;  // most derived registered
  const RecordInfo* FindRecord(std::type_index type) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  std::vector<const TypeInfo*> types() const;

  std::unique_ptr<suntan::Component> Create(std::string_view name) const;
  std::unique_ptr<suntan::Component> Create(const TypeInfo& info) const;

  void AddContentCheck(ContentCheck check) { contentChecks_.push_back(std::move(check)); }
  const std::vector<ContentCheck>& contentChecks() const { return contentChecks_; }

 private:
  template <class T>
  friend class TypeBuilder;
  template <class T>
  friend class RecordBuilder;

  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
  std::unordered_map<std::type_index, TypeInfo*> typesByIndex_;
  std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
  std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
  std::vector<ContentCheck> contentChecks_;
};

// ---------------------------------------------------------------------------
// Codecs: how each field type reads from content, writes for the trace, and
// follows a template copy.

std::string JsonTypeName(const json& value);

template <class T, class = void>
struct Codec;

template <>
struct Codec<bool> {
  static std::string Name() { return "bool"; }
  static void Read(bool& v, const json& j, ReadContext& ctx);
  static json Write(const bool& v, const WriteContext&) { return v; }
};
template <>
struct Codec<int> {
  static std::string Name() { return "int"; }
  static void Read(int& v, const json& j, ReadContext& ctx);
  static json Write(const int& v, const WriteContext&) { return v; }
};
template <>
struct Codec<float> {
  static std::string Name() { return "float"; }
  static void Read(float& v, const json& j, ReadContext& ctx);
  static json Write(const float& v, const WriteContext&) { return v; }
};
template <>
struct Codec<std::string> {
  static std::string Name() { return "string"; }
  static void Read(std::string& v, const json& j, ReadContext& ctx);
  static json Write(const std::string& v, const WriteContext&) { return v; }
};
template <>
struct Codec<Vec2> {
  static std::string Name() { return "Vec2"; }
  static void Read(Vec2& v, const json& j, ReadContext& ctx);
  static json Write(const Vec2& v, const WriteContext&) { return json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static std::string Name() { return "Vec3"; }
  static void Read(Vec3& v, const json& j, ReadContext& ctx);
  static json Write(const Vec3& v, const WriteContext&) { return json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Quat> {  // content writes Euler degrees [x, y, z]
  static std::string Name() { return "rotation"; }
  static void Read(Quat& v, const json& j, ReadContext& ctx);
  static json Write(const Quat& v, const WriteContext&);
};
template <>
struct Codec<Color> {  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"
  static std::string Name() { return "Color"; }
  static void Read(Color& v, const json& j, ReadContext& ctx);
  static json Write(const Color& v, const WriteContext&) {
    return json::array({v.r, v.g, v.b, v.a});
  }
};

// Enumerations registered with TypeRegistry::Enum: a name, or its number.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() { return "enum"; }
  static void Read(E& v, const json& j, ReadContext& ctx) {
    const EnumInfo* info = ctx.registry().FindEnum(typeid(E));
    int number = 0;
    if (!ReadEnum(info, j, ctx, number)) return;
    v = static_cast<E>(number);
  }
  static json Write(const E& v, const WriteContext& ctx) {
    const EnumInfo* info = ctx.registry().FindEnum(typeid(E));
    const std::string* name = info ? info->NameOf(static_cast<int>(v)) : nullptr;
    if (name) return *name;
    return static_cast<int>(v);
  }
  static bool ReadEnum(const EnumInfo* info, const json& j, ReadContext& ctx, int& out);
};
bool ReadEnumValue(const EnumInfo* info, const json& j, ReadContext& ctx, int& out);
template <class E>
bool Codec<E, std::enable_if_t<std::is_enum_v<E>>>::ReadEnum(const EnumInfo* info, const json& j,
                                                             ReadContext& ctx, int& out) {
  return ReadEnumValue(info, j, ctx, out);
}

// References by object path within the same file; a GameObject reference may
// also name a template: {"template": "templates/x.json"}.
std::string ObjectPathOf(const Object* object);
template <class T>
struct Codec<Ref<T>> {
  static std::string Name() { return "reference"; }
  static void Read(Ref<T>& ref, const json& j, ReadContext& ctx) {
    if (j.is_null()) {
      ref = nullptr;
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      if (j.is_object() && j.contains("template") && j["template"].is_string()) {
        ref = ctx.LoadTemplate(j["template"].get<std::string>());
        return;
      }
    }
    if (!j.is_string()) {
      ctx.Error("expected an object path (string), got " + JsonTypeName(j));
      return;
    }
    ctx.ResolveLater(j.get<std::string>(), [&ref](GameObject* object) -> std::string {
      if constexpr (std::is_same_v<T, GameObject>) {
        ref = object;
      } else if constexpr (std::is_same_v<T, Transform>) {
        ref = &object->transform();
      } else {
        T* component = object->GetComponent<T>();
        if (!component)
          return "object '" + object->path() + "' has no component of the expected type";
        ref = component;
      }
      return {};
    });
  }
  static json Write(const Ref<T>& ref, const WriteContext&) {
    if (!ref) return nullptr;
    return ObjectPathOf(ref.get());
  }
  static void Remap(Ref<T>& ref, const RemapContext& ctx) {
    if (ref) ref = static_cast<T*>(ctx.Map(ref.get()));
  }
};

// Shared assets by path relative to the content folder.
template <class A>
struct Codec<std::shared_ptr<A>> {
  static std::string Name() { return "asset"; }
  static void Read(std::shared_ptr<A>& asset, const json& j, ReadContext& ctx) {
    if (j.is_null()) {
      asset.reset();
      return;
    }
    if (!j.is_string()) {
      ctx.Error("expected an asset path (string), got " + JsonTypeName(j));
      return;
    }
    asset = std::static_pointer_cast<A>(ctx.LoadAsset(typeid(A), j.get<std::string>()));
  }
  static json Write(const std::shared_ptr<A>& asset, const WriteContext& ctx) {
    if (!asset) return nullptr;
    return ctx.AssetPath(asset.get());
  }
};

template <class T>
constexpr bool kHasRemap = requires(T& v, const RemapContext& c) {
  Codec<T>::Remap(v, c);
};

template <class T>
struct Codec<std::vector<T>> {
  static std::string Name() { return "list of " + Codec<T>::Name(); }
  static void Read(std::vector<T>& list, const json& j, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected a list, got " + JsonTypeName(j));
      return;
    }
    list.clear();
    list.resize(j.size());  // sized once, so deferred references stay valid
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.PushField("[" + std::to_string(i) + "]");
      Codec<T>::Read(list[i], j[i], ctx);
      ctx.PopField();
    }
  }
  static json Write(const std::vector<T>& list, const WriteContext& ctx) {
    json out = json::array();
    for (const T& v : list) out.push_back(Codec<T>::Write(v, ctx));
    return out;
  }
  static void Remap(std::vector<T>& list, const RemapContext& ctx) requires kHasRemap<T> {
    for (T& v : list) Codec<T>::Remap(v, ctx);
  }
};

// Records: plain structs registered with TypeRegistry::Record.
void ReadRecord(const RecordInfo* info, const std::string& cppName, void* record, const json& j,
                ReadContext& ctx);
json WriteRecord(const RecordInfo* info, const void* record, const WriteContext& ctx);
void RemapRecord(const RecordInfo* info, void* record, const RemapContext& ctx);

template <class T>
struct IsCallbackList : std::false_type {};
template <class... Args>
struct IsCallbackList<CallbackList<Args...>> : std::true_type {};

// Records read and write through the fields registered for them with
// TypeRegistry::Record. A record with constructors or private state gets it
// by deriving its Codec from this.
template <class T>
struct RegisteredRecordCodec {
  static std::string Name() { return "record"; }
  static void Read(T& v, const json& j, ReadContext& ctx) {
    ReadRecord(ctx.registry().FindRecord(typeid(T)), typeid(T).name(), &v, j, ctx);
  }
  static json Write(const T& v, const WriteContext& ctx) {
    return WriteRecord(ctx.registry().FindRecord(typeid(T)), &v, ctx);
  }
  static void Remap(T& v, const RemapContext& ctx) {
    RemapRecord(ctx.registry().FindRecord(typeid(T)), &v, ctx);
  }
};

// Any aggregate is taken for a record (plain fields, default values allowed).
template <class T>
struct Codec<
    T, std::enable_if_t<std::is_class_v<T> && std::is_aggregate_v<T> && !IsCallbackList<T>::value>>
    : RegisteredRecordCodec<T> {};

// Callback lists: [{"target": "Path", "component": "Type", "method": "Name",
// "argument": value}], "argument" left out for none; "dynamic": true passes
// the value the list is invoked with.
void ReadConfiguredCalls(std::vector<ConfiguredCall>& calls, ValueKind invokeKind, const json& j,
                         ReadContext& ctx);
json WriteConfiguredCalls(const std::vector<ConfiguredCall>& calls);
void RemapConfiguredCalls(std::vector<ConfiguredCall>& calls, const RemapContext& ctx);

template <class A>
constexpr ValueKind KindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ValueKind::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ValueKind::Int;
  else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>)
    return ValueKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ValueKind::String;
  else if constexpr (std::is_same_v<D, Color>)
    return ValueKind::Color;
  else if constexpr (std::is_same_v<D, Vec2>)
    return ValueKind::Vec2;
  else if constexpr (std::is_same_v<D, Vec3>)
    return ValueKind::Vec3;
  else if constexpr (std::is_enum_v<D>)
    return ValueKind::Enum;
  else
    static_assert(sizeof(D) == 0, "this type cannot be passed by a configured callback");
}

template <class... Args>
struct Codec<CallbackList<Args...>> {
  static std::string Name() { return "callback list"; }
  static constexpr ValueKind InvokeKind() {
    if constexpr (sizeof...(Args) == 0)
      return ValueKind::None;
    else
      return KindOf<Args...>();
  }
  static void Read(CallbackList<Args...>& list, const json& j, ReadContext& ctx) {
    ReadConfiguredCalls(list.configured, InvokeKind(), j, ctx);
  }
  static json Write(const CallbackList<Args...>& list, const WriteContext&) {
    return WriteConfiguredCalls(list.configured);
  }
  static void Remap(CallbackList<Args...>& list, const RemapContext& ctx) {
    RemapConfiguredCalls(list.configured, ctx);
  }
};

// ---------------------------------------------------------------------------

template <class Owner>
Owner* OwnerCast(void* p) {
  if constexpr (std::is_base_of_v<suntan::Component, Owner>) {
    return static_cast<Owner*>(static_cast<suntan::Component*>(p));
  } else {
    return static_cast<Owner*>(p);
  }
}
template <class Owner>
const Owner* OwnerCast(const void* p) {
  return OwnerCast<Owner>(const_cast<void*>(p));
}

template <class Owner, class M>
FieldInfo MakeField(std::string name, M Owner::*member) {
  FieldInfo f;
  f.name = std::move(name);
  f.typeName = Codec<M>::Name();
  f.read = [member](void* owner, const json& j, ReadContext& ctx) {
    Codec<M>::Read(OwnerCast<Owner>(owner)->*member, j, ctx);
  };
  f.write = [member](const void* owner, const WriteContext& ctx) {
    return Codec<M>::Write(OwnerCast<Owner>(owner)->*member, ctx);
  };
  if constexpr (std::is_copy_assignable_v<M>) {
    f.copy = [member](const void* source, void* target) {
      OwnerCast<Owner>(target)->*member = OwnerCast<Owner>(source)->*member;
    };
  } else {
    f.copy = [](const void*, void*) {};
  }
  if constexpr (kHasRemap<M>) {
    f.remap = [member](void* owner, const RemapContext& ctx) {
      Codec<M>::Remap(OwnerCast<Owner>(owner)->*member, ctx);
    };
  }
  return f;
}

Value ConvertArgument(const Value& value, ValueKind kind);

template <class T>
class TypeBuilder {
 public:
  using Type = T;
  TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  TypeBuilder& Order(int order) {
    info_.order = order;
    return *this;
  }
  // Takes over the fields and methods of a base type registered earlier.
  template <class Base>
  TypeBuilder& Extends() {
    static_assert(std::is_base_of_v<Base, T>);
    const TypeInfo* base = registry_.FindType(typeid(Base));
    if (base) {
      info_.fields.insert(info_.fields.begin(), base->fields.begin(), base->fields.end());
      info_.methods.insert(info_.methods.begin(), base->methods.begin(), base->methods.end());
      if (info_.order == 0) info_.order = base->order;
    }
    return *this;
  }
  template <class C, class M>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(MakeField<C, M>(std::move(name), member));
    return *this;
  }
  template <class C, class R>
  TypeBuilder& Method(std::string name, R (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>);
    return Add(std::move(name), ValueKind::None, false,
               [method](T& c, GameObject*, const Value&) { (c.*method)(); });
  }
  template <class C, class R, class A>
  TypeBuilder& Method(std::string name,
                      R (C::*method)(A)) requires(!std::is_same_v<std::decay_t<A>, GameObject*>) {
    static_assert(std::is_base_of_v<C, T>);
    constexpr ValueKind kind = KindOf<A>();
    return Add(
        std::move(name), kind, false,
        [method](T& c, GameObject*, const Value& v) {
          (c.*method)(ArgumentAs<std::decay_t<A>>(v));
        },
        EnumOf<std::decay_t<A>>());
  }
  template <class C, class R>
  TypeBuilder& Method(std::string name, R (C::*method)(GameObject*)) {
    static_assert(std::is_base_of_v<C, T>);
    return Add(std::move(name), ValueKind::None, true,
               [method](T& c, GameObject* object, const Value&) { (c.*method)(object); });
  }
  template <class C, class R, class A>
  TypeBuilder& Method(std::string name, R (C::*method)(GameObject*, A)) {
    static_assert(std::is_base_of_v<C, T>);
    constexpr ValueKind kind = KindOf<A>();
    return Add(
        std::move(name), kind, true,
        [method](T& c, GameObject* object, const Value& v) {
          (c.*method)(object, ArgumentAs<std::decay_t<A>>(v));
        },
        EnumOf<std::decay_t<A>>());
  }
  // Any other callable: fn(T&, const Value&).
  TypeBuilder& Method(std::string name, ValueKind argument,
                      std::function<void(T&, const Value&)> fn) {
    return Add(std::move(name), argument, false,
               [fn = std::move(fn)](T& c, GameObject*, const Value& v) { fn(c, v); });
  }

 private:
  template <class D>
  static std::type_index EnumOf() {
    if constexpr (std::is_enum_v<D>) return typeid(D);
    return typeid(void);
  }
  template <class D>
  static D ArgumentAs(const Value& converted) {
    if constexpr (std::is_enum_v<D>) {
      return static_cast<D>(std::get<int>(converted));
    } else if constexpr (std::is_same_v<D, double>) {
      return std::get<float>(converted);
    } else {
      return std::get<D>(converted);
    }
  }
  TypeBuilder& Add(std::string name, const ValueKind argument, const bool takesObject,
                   std::function<void(T&, GameObject*, const Value&)> fn,
                   const std::type_index argumentEnum = typeid(void)) {
    MethodInfo m;
    m.argumentEnum = argumentEnum;
    m.name = std::move(name);
    m.argument = argument;
    m.argumentTypeName = ValueKindName(argument);
    m.takesObject = takesObject;
    m.invoke = [fn = std::move(fn), argument](suntan::Component& c, GameObject* object,
                                              const Value& value) {
      fn(static_cast<T&>(c), object, ConvertArgument(value, argument));
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  TypeRegistry& registry_;
  TypeInfo& info_;
};

template <class T>
class RecordBuilder {
 public:
  using Type = T;
  explicit RecordBuilder(RecordInfo& info) : info_(info) {}
  template <class M>
  RecordBuilder& Field(std::string name, M T::*member) {
    info_.fields.push_back(MakeField<T, M>(std::move(name), member));
    return *this;
  }

 private:
  RecordInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Component(std::string name) {
  static_assert(std::is_base_of_v<suntan::Component, T>);
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = typeid(T);
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info->create = [] { return std::unique_ptr<suntan::Component>(new T()); };
  }
  info->isInstance = [](const suntan::Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  };
  TypeInfo& ref = *info;
  typesByIndex_[info->type] = info.get();
  types_[std::move(name)] = std::move(info);
  return TypeBuilder<T>(*this, ref);
}

template <class T>
RecordBuilder<T> TypeRegistry::Record(std::string name) {
  auto info = std::make_unique<RecordInfo>();
  info->name = std::move(name);
  info->type = typeid(T);
  RecordInfo& ref = *info;
  records_[typeid(T)] = std::move(info);
  return RecordBuilder<T>(ref);
}

template <class E>
void TypeRegistry::Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
  auto info = std::make_unique<EnumInfo>();
  info->name = std::move(name);
  for (auto& [n, v] : values) info->values.emplace_back(n, static_cast<int>(v));
  enums_[typeid(E)] = std::move(info);
}

template <NamedEnum E>
void TypeRegistry::Enum() {
  std::vector<std::pair<std::string, E>> values;
  const auto names = EnumNames(E{});
  for (size_t i = 0; i < names.size(); ++i)
    values.emplace_back(std::string(names[i]), static_cast<E>(i));
  Enum<E>(std::string(EnumTypeName(E{})), std::move(values));
}

template <class T>
void TypeRegistry::Add(std::string name) {
  if constexpr (std::is_base_of_v<suntan::Component, T>) {
    TypeBuilder<T> builder = Component<T>(std::move(name));
    if constexpr (requires { T::Bind(builder); }) T::Bind(builder);
  } else {
    RecordBuilder<T> builder = Record<T>(std::move(name));
    T::Bind(builder);
  }
}

// Registers a member under its own name, inside a Bind:
//   static void Bind(TypeBuilder<Sunbed>& b) { SUNTAN_FIELD(b, tilt); }
#define SUNTAN_FIELD(builder, member) \
  (builder).Field(#member, &std::remove_reference_t<decltype(builder)>::Type::member)
#define SUNTAN_METHOD(builder, method) \
  (builder).Method(#method, &std::remove_reference_t<decltype(builder)>::Type::method)

// Reads a field of a live component by name for the trace: null when the
// type or field is unknown.
json ReadField(const TypeRegistry& registry, const suntan::Component& component,
               std::string_view field, const WriteContext& ctx);

}  // namespace suntan
