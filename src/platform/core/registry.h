#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/field_type.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/named_enum.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

// The registry of component types, records and enumerations: how to create a
// component, its configured fields (each with its FieldType, so that a copy
// can follow references and a reader can reach every value) and its callable
// methods. It knows no file format; platform/content/codec.h reads and writes
// fields as JSON.

namespace suntan {

// One configured field. `owner` is the Component* for a component type and the
// record itself for a record type. Plain function pointers, made once for each
// owner and value type, rather than a closure for each field: the page
// downloads every one of them.
struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  // Where the value lives in `owner`, read through the member pointer kept in
  // `member`.
  void* (*address)(const FieldInfo& field, void* owner) = nullptr;
  // Assigns one value of the field's type to another; null for a type that
  // cannot be assigned, which a copy leaves as its constructor made it.
  void (*assign)(const void* source, void* target) = nullptr;
  alignas(std::ptrdiff_t) unsigned char member[sizeof(std::ptrdiff_t)] = {};
  bool optional = false;  // may be left out even where every field is required

  void* ValueIn(void* owner) const { return address(*this, owner); }
  const void* ValueIn(const void* owner) const { return address(*this, const_cast<void*>(owner)); }
  // The field of `target` made equal to that of `source`.
  void Copy(const void* source, void* target) const {
    if (assign) assign(ValueIn(source), ValueIn(target));
  }
  // Whether the value holds references that a template copy points anew.
  bool remaps() const { return type->remap != nullptr; }
  void Remap(void* owner, const RemapContext& ctx) const {
    if (type->remap) type->remap(ValueIn(owner), ctx);
  }
};

struct MethodInfo {
  std::string name;
  ValueKind argument = ValueKind::None;
  std::string argumentTypeName;
  // The call names a scene object as well ("object": "Path"), passed first.
  bool takesObject = false;
  std::type_index argumentEnum = typeid(void);  // the enumeration an Enum argument belongs to
  // Calls the method with its argument converted to `argument`'s kind: the
  // member function kept in `method`, or `callable` for any other callable.
  void (*call)(const MethodInfo& self, Component& component, GameObject* object,
               const Value& converted) = nullptr;
  alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
  std::function<void(Component&, const Value&)> callable;

  void Invoke(Component& component, GameObject* object, const Value& value) const;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  int order = 0;  // execution order: lower runs first, 0 by default
  std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
  bool (*isInstance)(const Component&) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
};

struct RecordInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;
  // Content names every field of such a record: a left-out one is an error,
  // not its construction value.
  bool everyFieldRequired = false;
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
void* FieldAddress(const FieldInfo& field, void* owner) {
  M Owner::*member;
  static_assert(sizeof(member) == sizeof(field.member));
  std::memcpy(&member, field.member, sizeof(member));
  return &(OwnerCast<Owner>(owner)->*member);
}

template <class M>
void AssignValue(const void* source, void* target) {
  *static_cast<M*>(target) = *static_cast<const M*>(source);
}

template <class Owner, class M>
FieldInfo MakeField(std::string name, M Owner::*member) {
  FieldInfo f;
  f.name = std::move(name);
  f.type = &FieldTypeOf<M>();
  std::memcpy(f.member, &member, sizeof(member));
  f.address = &FieldAddress<Owner, M>;
  if constexpr (std::is_copy_assignable_v<M>) f.assign = &AssignValue<M>;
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
    return Add(std::move(name), ValueKind::None, false, method, &CallMember<decltype(method)>);
  }
  template <class C, class R, class A>
  TypeBuilder& Method(std::string name,
                      R (C::*method)(A)) requires(!std::is_same_v<std::decay_t<A>, GameObject*>) {
    static_assert(std::is_base_of_v<C, T>);
    return Add(std::move(name), KindOf<A>(), false, method,
               &CallMember<decltype(method), std::decay_t<A>>, EnumOf<std::decay_t<A>>());
  }
  template <class C, class R>
  TypeBuilder& Method(std::string name, R (C::*method)(GameObject*)) {
    static_assert(std::is_base_of_v<C, T>);
    return Add(std::move(name), ValueKind::None, true, method,
               &CallMember<decltype(method), void, true>);
  }
  template <class C, class R, class A>
  TypeBuilder& Method(std::string name, R (C::*method)(GameObject*, A)) {
    static_assert(std::is_base_of_v<C, T>);
    return Add(std::move(name), KindOf<A>(), true, method,
               &CallMember<decltype(method), std::decay_t<A>, true>, EnumOf<std::decay_t<A>>());
  }
  // Any other callable: fn(T&, const Value&).
  TypeBuilder& Method(std::string name, ValueKind argument,
                      std::function<void(T&, const Value&)> fn) {
    Add(std::move(name), argument, false, nullptr,
        [](const MethodInfo& self, suntan::Component& c, GameObject*, const Value& v) {
          self.callable(c, v);
        });
    info_.methods.back().callable = [fn = std::move(fn)](suntan::Component& c, const Value& v) {
      fn(static_cast<T&>(c), v);
    };
    return *this;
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
  // One for each signature and type, not one for each method: the member
  // function itself is read back out of the MethodInfo.
  template <class P, class A = void, bool kTakesObject = false>
  static void CallMember(const MethodInfo& self, suntan::Component& c, GameObject* object,
                         const Value& converted) {
    P method;
    std::memcpy(&method, self.method, sizeof(method));
    T& target = static_cast<T&>(c);
    if constexpr (kTakesObject && std::is_void_v<A>) {
      (target.*method)(object);
    } else if constexpr (kTakesObject) {
      (target.*method)(object, ArgumentAs<A>(converted));
    } else if constexpr (std::is_void_v<A>) {
      (target.*method)();
    } else {
      (target.*method)(ArgumentAs<A>(converted));
    }
  }
  template <class P>
  TypeBuilder& Add(std::string name, const ValueKind argument, const bool takesObject, P method,
                   decltype(MethodInfo::call) call,
                   const std::type_index argumentEnum = typeid(void)) {
    MethodInfo m;
    m.argumentEnum = argumentEnum;
    m.name = std::move(name);
    m.argument = argument;
    m.argumentTypeName = ValueKindName(argument);
    m.takesObject = takesObject;
    m.call = call;
    if constexpr (!std::is_null_pointer_v<P>) {
      static_assert(sizeof(method) <= sizeof(m.method));
      std::memcpy(m.method, &method, sizeof(method));
    }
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
  // A field content may leave out even where every other one is required.
  template <class M>
  RecordBuilder& OptionalField(std::string name, M T::*member) {
    Field(std::move(name), member);
    info_.fields.back().optional = true;
    return *this;
  }
  RecordBuilder& RequireEveryField() {
    info_.everyFieldRequired = true;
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
#define SUNTAN_OPTIONAL_FIELD(builder, member) \
  (builder).OptionalField(#member, &std::remove_reference_t<decltype(builder)>::Type::member)
#define SUNTAN_METHOD(builder, method) \
  (builder).Method(#method, &std::remove_reference_t<decltype(builder)>::Type::method)

// A member's registered name for error texts, checked against the class so
// that a renamed field cannot leave a stale name in a message:
//   {SUNTAN_FIELD_OF(Sunbed, tilt), "must be below 45"} as a ContentFinding.
#define SUNTAN_FIELD_NAME(Type, member) (static_cast<void>(&Type::member), #member)
#define SUNTAN_FIELD_OF(Type, member) #Type, SUNTAN_FIELD_NAME(Type, member)
// A type's registered name (types register under their C++ names), checked
// against the type in the same way.
#define SUNTAN_TYPE_NAME(Type) (static_cast<void>(sizeof(Type)), #Type)

}  // namespace suntan
