#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/content/json_read.h"
#include "platform/core/field_type.h"
#include "platform/core/registry.h"

// The JSON side of the registry: how each configured field reads from
// content and writes for the trace. The registry describes a field's type
// (FieldTypeOf); the functions here read and write by that description, so
// registering a field needs nothing of JSON. A type whose JSON is not what its
// description says (a check of its own, another shape) brings a Codec.

namespace suntan {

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

// A value of any described type, read in place or written out.
void ReadValue(const FieldType& type, void* value, const json& j, ReadContext& ctx);
json WriteValue(const FieldType& type, const void* value, const WriteContext& ctx);

// A configured field of `owner` (the Component* of a component, the record
// itself for a record).
void ReadFieldValue(const FieldInfo& field, void* owner, const json& j, ReadContext& ctx);
json WriteFieldValue(const FieldInfo& field, const void* owner, const WriteContext& ctx);

// Reads a field of a live component by name for the trace: null when the
// type or field is unknown.
json ReadField(const TypeRegistry& registry, const Component& component, std::string_view field,
               const WriteContext& ctx);

// Enumerations registered with TypeRegistry::Enum: a name, or its number.
bool ReadEnumValue(const EnumInfo* info, const json& j, ReadContext& ctx, int& out);

// References by object path within the same file.
std::string ObjectPathOf(const Object* object);

// Records: plain structs registered with TypeRegistry::Record.
void ReadRecord(const RecordInfo* info, const std::string& cppName, void* record, const json& j,
                ReadContext& ctx);
json WriteRecord(const RecordInfo* info, const void* record, const WriteContext& ctx);

// Callback lists: [{"target": "Path", "component": "Type", "method": "Name",
// "argument": value}], "argument" left out for none; "dynamic": true passes
// the value the list is invoked with; "object": "Path" names the scene object
// a method that takes one gets first.
void ReadConfiguredCalls(std::vector<ConfiguredCall>& calls, ValueKind invokeKind, const json& j,
                         ReadContext& ctx);
json WriteConfiguredCalls(const std::vector<ConfiguredCall>& calls);

// How a value of a type with a Codec of its own reads and writes; the
// registry's FieldType of such a type points at one.
struct FieldCodec {
  void (*read)(void* value, const json& j, ReadContext& ctx) = nullptr;
  json (*write)(const void* value, const WriteContext& ctx) = nullptr;
};

// Codec<T>::Read, Write, Name (and Remap, for a value that holds references)
// for any field type: by default through the type's description.
template <class T>
struct DescribedCodec {
  static constexpr bool kDescribed = true;
  static std::string Name() { return FieldTypeOf<T>().name; }
  static void Read(T& v, const json& j, ReadContext& ctx) {
    ReadValue(FieldTypeOf<T>(), &v, j, ctx);
  }
  static json Write(const T& v, const WriteContext& ctx) {
    return WriteValue(FieldTypeOf<T>(), &v, ctx);
  }
  static void Remap(T& v, const RemapContext& ctx) {
    if (const auto remap = FieldTypeOf<T>().remap) remap(&v, ctx);
  }
};

// A type specializes Codec to read and write its own way (its declaration
// must be seen wherever the type is registered as a field, as with any
// specialization).
template <class T, class = void>
struct Codec : DescribedCodec<T> {};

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
  static void Remap(T& v, const RemapContext& ctx) { RemapRecordAt(typeid(T), &v, ctx); }
};

template <class T>
concept HasOwnCodec = !requires {
  requires Codec<T>::kDescribed;
};

// A type with a Codec of its own is described to the registry as Custom, with
// that codec.
template <class T>
requires HasOwnCodec<T>
struct CustomFieldType<T> {
  static constexpr bool kCustom = true;
  static FieldType Describe() {
    static const FieldCodec codec{[](void* v, const json& j, ReadContext& ctx) {
                                    Codec<T>::Read(*static_cast<T*>(v), j, ctx);
                                  },
                                  [](const void* v, const WriteContext& ctx) {
                                    return Codec<T>::Write(*static_cast<const T*>(v), ctx);
                                  }};
    FieldType t;
    t.kind = FieldKind::Custom;
    t.name = Codec<T>::Name();
    t.type = typeid(T);
    t.codec = &codec;
    if constexpr (requires(T & v, const RemapContext& c) { Codec<T>::Remap(v, c); }) {
      t.remap = [](void* v, const RemapContext& ctx) { Codec<T>::Remap(*static_cast<T*>(v), ctx); };
    }
    return t;
  }
};

}  // namespace suntan
