#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"

namespace suntan {

class TypeRegistry;
// How a value of a custom type is read and written; the content side defines it.
struct FieldCodec;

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

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Rotation,
  Color,
  Enum,       // a registered enumeration; `type` names it
  Reference,  // a Ref<T>; `type` names T
  Asset,      // a std::shared_ptr<A>; `type` names A
  List,       // a std::vector of `element`
  Record,     // a plain struct registered as a record; `type` names it
  Calls,      // a callback list
  Custom,     // a type with a codec of its own, `codec`
};

// What the registry knows of the type of a configured field, with no word of
// any file format: what kind of value it is and how to reach inside it. One
// instance per C++ type, from FieldTypeOf<T>(); the loader reads and the
// trace writes by it, template copies follow references by `remap`.
struct FieldType {
  FieldKind kind = FieldKind::Bool;
  std::string name;  // for messages: "float", "list of Vec3", "reference", ...
  std::type_index type = typeid(void);
  const FieldType* element = nullptr;
  const FieldCodec* codec = nullptr;

  // Enum: the value as its number.
  int (*getNumber)(const void* value) = nullptr;
  void (*setNumber)(void* value, int number) = nullptr;
  // Reference: the target, and taking a scene object as the target (the
  // object, its transform or its component of the type). `bind` returns why it
  // refused, or an empty string; a null object clears the reference.
  const Object* (*target)(const void* value) = nullptr;
  std::string (*bind)(void* value, GameObject* object) = nullptr;
  bool takesTemplate = false;  // a GameObject reference may name a template file
  // Asset: the shared asset.
  const void* (*asset)(const void* value) = nullptr;
  void (*setAsset)(void* value, std::shared_ptr<void> asset) = nullptr;
  // List: its items; `resize` sizes the list once, so items stay in place.
  size_t (*size)(const void* value) = nullptr;
  void (*resize)(void* value, size_t size) = nullptr;
  void* (*at)(void* value, size_t index) = nullptr;
  // Calls: the configured entries and the kind of value the list passes.
  std::vector<ConfiguredCall>* (*calls)(void* value) = nullptr;
  ValueKind invokeKind = ValueKind::None;
  // Points references at the copies of a template copy; null when the value
  // holds no references.
  void (*remap)(void* value, const RemapContext& ctx) = nullptr;
};

// A type that brings its own codec specializes this with `kCustom = true` and
// a `static FieldType Describe()` of kind Custom (the content side does so for
// every type it has a hand-written codec for).
template <class T>
struct CustomFieldType {
  static constexpr bool kCustom = false;
};

template <class T>
struct IsCallbackList : std::false_type {};
template <class... Args>
struct IsCallbackList<CallbackList<Args...>> : std::true_type {
  // The kind of value the list passes when it is invoked.
  static constexpr ValueKind InvokeKind() {
    if constexpr (sizeof...(Args) == 0)
      return ValueKind::None;
    else
      return KindOf<Args...>();
  }
};

template <class T>
const FieldType& FieldTypeOf();

// Follow references inside records and configured calls; core/registry.cpp.
void RemapRecordAt(std::type_index record, void* value, const RemapContext& ctx);
void RemapConfiguredCalls(std::vector<ConfiguredCall>& calls, const RemapContext& ctx);

namespace field_type_detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class A>
struct IsAsset<std::shared_ptr<A>> : std::true_type {
  using Asset = A;
};
template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {
  using Element = E;
};

template <class T>
constexpr bool kIsRecord = std::is_class_v<T>&& std::is_aggregate_v<T> && !IsCallbackList<T>::value;

template <class T>
T& As(void* value) {
  return *static_cast<T*>(value);
}
template <class T>
const T& As(const void* value) {
  return *static_cast<const T*>(value);
}

template <class T>
FieldType Plain(FieldKind kind, const char* name) {
  FieldType t;
  t.kind = kind;
  t.name = name;
  t.type = typeid(T);
  return t;
}

template <class T>
FieldType Describe() {
  if constexpr (CustomFieldType<T>::kCustom) {
    return CustomFieldType<T>::Describe();
  } else if constexpr (std::is_same_v<T, bool>) {
    return Plain<T>(FieldKind::Bool, "bool");
  } else if constexpr (std::is_same_v<T, int>) {
    return Plain<T>(FieldKind::Int, "int");
  } else if constexpr (std::is_same_v<T, float>) {
    return Plain<T>(FieldKind::Float, "float");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Plain<T>(FieldKind::String, "string");
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return Plain<T>(FieldKind::Vec2, "Vec2");
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return Plain<T>(FieldKind::Vec3, "Vec3");
  } else if constexpr (std::is_same_v<T, Quat>) {
    return Plain<T>(FieldKind::Rotation, "rotation");
  } else if constexpr (std::is_same_v<T, Color>) {
    return Plain<T>(FieldKind::Color, "Color");
  } else if constexpr (std::is_enum_v<T>) {
    FieldType t = Plain<T>(FieldKind::Enum, "enum");
    t.getNumber = [](const void* v) { return static_cast<int>(As<T>(v)); };
    t.setNumber = [](void* v, const int number) { As<T>(v) = static_cast<T>(number); };
    return t;
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    FieldType t = Plain<Target>(FieldKind::Reference, "reference");
    t.takesTemplate = std::is_same_v<Target, GameObject>;
    t.target = [](const void* v) -> const Object* { return As<T>(v).get(); };
    t.bind = [](void* v, GameObject* object) -> std::string {
      T& ref = As<T>(v);
      if (!object) {
        ref = nullptr;
      } else if constexpr (std::is_same_v<Target, GameObject>) {
        ref = object;
      } else if constexpr (std::is_same_v<Target, Transform>) {
        ref = &object->transform();
      } else {
        Target* component = object->GetComponent<Target>();
        if (!component)
          return "object '" + object->path() + "' has no component of the expected type";
        ref = component;
      }
      return {};
    };
    t.remap = [](void* v, const RemapContext& ctx) {
      T& ref = As<T>(v);
      if (ref) ref = static_cast<Target*>(ctx.Map(ref.get()));
    };
    return t;
  } else if constexpr (IsAsset<T>::value) {
    using A = typename IsAsset<T>::Asset;
    FieldType t = Plain<A>(FieldKind::Asset, "asset");
    t.asset = [](const void* v) -> const void* { return As<T>(v).get(); };
    t.setAsset = [](void* v, std::shared_ptr<void> asset) {
      As<T>(v) = std::static_pointer_cast<A>(std::move(asset));
    };
    return t;
  } else if constexpr (IsList<T>::value) {
    using E = typename IsList<T>::Element;
    const FieldType& element = FieldTypeOf<E>();
    FieldType t = Plain<T>(FieldKind::List, "");
    t.name = "list of " + element.name;
    t.element = &element;
    t.size = [](const void* v) { return As<T>(v).size(); };
    t.resize = [](void* v, const size_t size) {
      As<T>(v).clear();
      As<T>(v).resize(size);
    };
    t.at = [](void* v, const size_t index) -> void* { return &As<T>(v)[index]; };
    if (element.remap) {
      t.remap = [](void* v, const RemapContext& ctx) {
        const FieldType& items = FieldTypeOf<E>();
        for (E& item : As<T>(v)) items.remap(&item, ctx);
      };
    }
    return t;
  } else if constexpr (IsCallbackList<T>::value) {
    FieldType t = Plain<T>(FieldKind::Calls, "callback list");
    t.calls = [](void* v) { return &As<T>(v).configured; };
    t.invokeKind = IsCallbackList<T>::InvokeKind();
    t.remap = [](void* v, const RemapContext& ctx) {
      RemapConfiguredCalls(As<T>(v).configured, ctx);
    };
    return t;
  } else if constexpr (kIsRecord<T>) {
    FieldType t = Plain<T>(FieldKind::Record, "record");
    t.remap = [](void* v, const RemapContext& ctx) { RemapRecordAt(typeid(T), v, ctx); };
    return t;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a configured field");
  }
}

}  // namespace field_type_detail

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType type = field_type_detail::Describe<T>();
  return type;
}

}  // namespace suntan
