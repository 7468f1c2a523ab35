/*
 * Turns JSON into field values and back, steered by a FieldType that tells how to reach the value
 * behind a void pointer. ReadValue and WriteValue switch on its kind, and lists and records call
 * back into them for their parts. Problems go to the ReadContext and reading carries on; a plain
 * value that cannot be read keeps what it had. PushField and PopField pair up around list elements
 * and record fields, so that an error can name its place. References by path are bound later, so
 * the storage being read into must stay put until then.
 */
#include "platform/content/codec.h"

#include <optional>

namespace suntan {

// Puts a dot before a part unless it is an index or comes first: "items", "[2]", "pos" gives
// items[2].pos.
std::string ReadContext::fieldPath() const {
  std::string path;
  for (const std::string& part : fieldPath_) {
    if (!path.empty() && part.front() != '[') path += '.';
    path += part;
  }
  return path;
}

namespace {

void ReadBool(bool& v, const json& j, ReadContext& ctx) {
  if (!j.is_boolean()) return ctx.Error("expected a boolean, got " + JsonTypeName(j));
  v = j.get<bool>();
}

void ReadInt(int& v, const json& j, ReadContext& ctx) {
  if (j.is_number_integer()) {
    const std::optional<int32_t> n = Int32(j);
    if (!n) return ctx.Error("integer " + j.dump() + " is out of range");
    v = *n;
    return;
  }
  // A number written as a float is taken when it is whole: 3.0 reads as 3, while 3.5 falls through
  // to the error at the end.
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d)) && d >= INT32_MIN && d <= INT32_MAX) {
      v = static_cast<int>(d);
      return;
    }
  }
  ctx.Error("expected an integer, got " + JsonTypeName(j));
}

void ReadFloat(float& v, const json& j, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Error("expected a number, got " + JsonTypeName(j));
  const std::optional<float> value = FiniteFloat(j);
  if (!value) return ctx.Error("number " + j.dump() + " is out of range");
  v = *value;
}

void ReadString(std::string& v, const json& j, ReadContext& ctx) {
  if (!j.is_string()) return ctx.Error("expected a string, got " + JsonTypeName(j));
  v = j.get<std::string>();
}

// A list of `minCount` to `maxCount` numbers; `what` says what was expected.
bool ReadFloats(const json& j, float* out, size_t minCount, size_t maxCount, ReadContext& ctx,
                const char* what) {
  // Callers hand in a scratch array and copy from it only on true, so a list that fails half way
  // leaves the field as it was.
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    ctx.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
    return false;
  }
  size_t failedAt = 0;
  if (ReadNumbers(j, out, failedAt)) return true;
  // failedAt is the element that stopped ReadNumbers: one of another type and a number that does
  // not fit get different messages.
  if (!j[failedAt].is_number())
    ctx.Error(std::string("expected ") + what + ", got a list with " + JsonTypeName(j[failedAt]));
  else
    ctx.Error("number " + j[failedAt].dump() + " is out of range");
  return false;
}

// Gives -1 for a character that is no hex digit, which is how ReadColor spots a bad one.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
void ReadColor(Color& v, const json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {0, 0, 0, 1};
      bool ok = true;
      // Each turn takes two digits after the '#': 7 characters give three turns and leave alpha at
      // 1, 9 characters give four. "#ff8000" becomes 1, 128/255 (about 0.502) and 0, with alpha 1.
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

// An object path within the same file; a GameObject reference may also name
// a template: {"template": "templates/x.json"}.
void ReadReference(const FieldType& type, void* value, const json& j, ReadContext& ctx) {
  // null clears the reference, and WriteValue writes an unset one as null, so the two agree.
  if (j.is_null()) {
    type.bind(value, nullptr);
    return;
  }
  // contains comes before the lookup: on a const json, [] needs the key to exist.
  if (type.takesTemplate && j.is_object() && j.contains("template") && j["template"].is_string()) {
    type.bind(value, ctx.LoadTemplate(j["template"].get<std::string>()));
    return;
  }
  if (!j.is_string()) {
    ctx.Error("expected an object path (string), got " + JsonTypeName(j));
    return;
  }
  // The object named may not have been read yet, so the lookup waits. The callback keeps the raw
  // `value` pointer, so that storage must neither move nor go before it has run.
  ctx.ResolveLater(j.get<std::string>(),
                   [bind = type.bind, value](GameObject* object) { return bind(value, object); });
}

// A shared asset by its path relative to the content folder.
void ReadAsset(const FieldType& type, void* value, const json& j, ReadContext& ctx) {
  if (j.is_null()) {
    type.setAsset(value, nullptr);
    return;
  }
  if (!j.is_string()) {
    ctx.Error("expected an asset path (string), got " + JsonTypeName(j));
    return;
  }
  type.setAsset(value, ctx.LoadAsset(type.type, j.get<std::string>()));
}

void ReadList(const FieldType& type, void* value, const json& j, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Error("expected a list, got " + JsonTypeName(j));
    return;
  }
  type.resize(value, j.size());  // sized once, so deferred references stay valid
  for (size_t i = 0; i < j.size(); ++i) {
    // An error inside then names the element, and a bad element does not stop those after it.
    ctx.PushField("[" + std::to_string(i) + "]");
    ReadValue(*type.element, type.at(value, i), j[i], ctx);
    ctx.PopField();
  }
}

// Nothing checks this cast: the caller must have looked at the kind first, and T must be the type
// the field really has.
template <class T>
T& As(void* value) {
  return *static_cast<T*>(value);
}
template <class T>
const T& As(const void* value) {
  return *static_cast<const T*>(value);
}

}  // namespace

void ReadValue(const FieldType& type, void* value, const json& j, ReadContext& ctx) {
  float f[3];
  switch (type.kind) {
    case FieldKind::Bool:
      return ReadBool(As<bool>(value), j, ctx);
    case FieldKind::Int:
      return ReadInt(As<int>(value), j, ctx);
    case FieldKind::Float:
      return ReadFloat(As<float>(value), j, ctx);
    case FieldKind::String:
      return ReadString(As<std::string>(value), j, ctx);
    case FieldKind::Vec2:
      if (ReadFloats(j, f, 2, 2, ctx, "a list of 2 numbers")) As<Vec2>(value) = {f[0], f[1]};
      return;
    case FieldKind::Vec3:
      if (ReadFloats(j, f, 3, 3, ctx, "a list of 3 numbers")) As<Vec3>(value) = {f[0], f[1], f[2]};
      return;
    case FieldKind::Rotation:  // Euler degrees [x, y, z]
      if (ReadFloats(j, f, 3, 3, ctx, "Euler angles in degrees, a list of 3 numbers"))
        As<Quat>(value) = FromEuler({f[0], f[1], f[2]});
      return;
    case FieldKind::Color:
      return ReadColor(As<Color>(value), j, ctx);
    case FieldKind::Enum: {
      // The number goes in through setNumber, since the enum's own C++ type is not known here.
      int number = 0;
      if (ReadEnumValue(ctx.registry().FindEnum(type.type), j, ctx, number))
        type.setNumber(value, number);
      return;
    }
    case FieldKind::Reference:
      return ReadReference(type, value, j, ctx);
    case FieldKind::Asset:
      return ReadAsset(type, value, j, ctx);
    case FieldKind::List:
      return ReadList(type, value, j, ctx);
    case FieldKind::Record:
      // The C++ type name goes along for the error message, as an unregistered record has no
      // RecordInfo to take a name from.
      return ReadRecord(ctx.registry().FindRecord(type.type), type.type.name(), value, j, ctx);
    case FieldKind::Calls:
      return ReadConfiguredCalls(*type.calls(value), type.invokeKind, j, ctx);
    case FieldKind::Custom:
      return type.codec->read(value, j, ctx);
  }
}

json WriteValue(const FieldType& type, const void* value, const WriteContext& ctx) {
  switch (type.kind) {
    case FieldKind::Bool:
      return As<bool>(value);
    case FieldKind::Int:
      return As<int>(value);
    case FieldKind::Float:
      return As<float>(value);
    case FieldKind::String:
      return As<std::string>(value);
    case FieldKind::Vec2: {
      const Vec2& v = As<Vec2>(value);
      return json::array({v.x, v.y});
    }
    case FieldKind::Vec3: {
      const Vec3& v = As<Vec3>(value);
      return json::array({v.x, v.y, v.z});
    }
    case FieldKind::Rotation: {
      // Many angle triples give one rotation, so these may differ from the ones that were read.
      const Vec3 e = ToEuler(As<Quat>(value));
      return json::array({e.x, e.y, e.z});
    }
    case FieldKind::Color: {
      // Written as four numbers even when the colour was read from a "#rrggbb" string.
      const Color& c = As<Color>(value);
      return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Enum: {
      const int number = type.getNumber(value);
      const EnumInfo* info = ctx.registry().FindEnum(type.type);
      // Without a registered type, or a name for the number, the bare number is written.
      // ReadEnumValue takes a number back only when the registered type has a name for it.
      if (const std::string* name = info ? info->NameOf(number) : nullptr) return *name;
      return number;
    }
    case FieldKind::Reference: {
      const Object* target = type.target(value);
      if (!target) return nullptr;
      return ObjectPathOf(target);
    }
    case FieldKind::Asset: {
      const void* asset = type.asset(value);
      if (!asset) return nullptr;
      return ctx.AssetPath(asset);
    }
    case FieldKind::List: {
      json out = json::array();
      // `at` takes a plain pointer; the cast is there to call it, and the elements are only read.
      void* list = const_cast<void*>(value);
      for (size_t i = 0; i < type.size(value); ++i)
        out.push_back(WriteValue(*type.element, type.at(list, i), ctx));
      return out;
    }
    case FieldKind::Record:
      return WriteRecord(ctx.registry().FindRecord(type.type), value, ctx);
    case FieldKind::Calls:
      return WriteConfiguredCalls(*type.calls(const_cast<void*>(value)));
    case FieldKind::Custom:
      return type.codec->write(value, ctx);
  }
  // Reached only when kind is none of the cases above.
  return nullptr;
}

void ReadFieldValue(const FieldInfo& field, void* owner, const json& j, ReadContext& ctx) {
  ReadValue(*field.type, field.ValueIn(owner), j, ctx);
}

json WriteFieldValue(const FieldInfo& field, const void* owner, const WriteContext& ctx) {
  return WriteValue(*field.type, field.ValueIn(owner), ctx);
}

// Gives JSON null for an unregistered component type or an unknown field, which looks the same to
// the caller as a reference that is not set.
json ReadField(const TypeRegistry& registry, const Component& component, std::string_view field,
               const WriteContext& ctx) {
  const TypeInfo* type = registry.TypeOf(component);
  if (!type) return nullptr;
  const FieldInfo* info = type->FindField(field);
  if (!info) return nullptr;
  return WriteFieldValue(*info, static_cast<const void*>(&component), ctx);
}

bool ReadEnumValue(const EnumInfo* info, const json& j, ReadContext& ctx, int& out) {
  if (!info) {
    ctx.Error("enumeration type is not registered");
    return false;
  }
  if (j.is_string()) {
    const int* value = info->ValueOf(j.get<std::string>());
    if (!value) {
      std::vector<std::string> names;
      for (const auto& [n, v] : info->values) names.push_back(n);
      ctx.Error("unknown " + info->name + " value \"" + j.get<std::string>() + "\" (one of " +
                JoinNames(names) + ")");
      return false;
    }
    out = *value;
    return true;
  }
  if (j.is_number_integer()) {
    const std::optional<int32_t> number = Int32(j);
    // The 0 only fills in for a number that does not fit; testing !number refuses it even where 0
    // has a name.
    const int n = number.value_or(0);
    if (!number || !info->NameOf(n)) {
      ctx.Error("no " + info->name + " has the number " + j.dump());
      return false;
    }
    out = n;
    return true;
  }
  // A whole number written as 1.0 ends here too: unlike ReadInt, this takes no floats.
  ctx.Error("expected a " + info->name + " name, got " + JsonTypeName(j));
  return false;
}

// A component is written as the path of its game object, matching the GameObject that
// ReadReference's callback hands to bind. A null pointer fails both casts and gives an empty
// string.
std::string ObjectPathOf(const Object* object) {
  if (const auto* go = dynamic_cast<const GameObject*>(object)) return go->path();
  if (const auto* c = dynamic_cast<const Component*>(object)) return c->gameObject().path();
  return {};
}

// Only the keys present are read, so a field the JSON leaves out keeps the value the record came
// with. An unknown key is reported and skipped, so one pass can report several mistakes.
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
    ReadFieldValue(*field, record, value, ctx);
    ctx.PopField();
  }
  // Every PopField has run by now, so a missing field is reported at the path of the record
  // itself.
  if (!info->everyFieldRequired) return;
  for (const FieldInfo& field : info->fields)
    if (!field.optional && !j.contains(field.name))
      ctx.Error("missing field \"" + field.name + "\": a " + info->name +
                " record names every field");
}

json WriteRecord(const RecordInfo* info, const void* record, const WriteContext& ctx) {
  if (!info) return nullptr;
  json out = json::object();
  // Optional fields go out too, so the result also meets everyFieldRequired when it is read back.
  for (const FieldInfo& field : info->fields) out[field.name] = WriteFieldValue(field, record, ctx);
  return out;
}

}  // namespace suntan
