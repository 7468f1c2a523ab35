#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// An enumeration declared from a list of its members, so that the member names
// are written once and serve as the names content, the trace and the preference
// keys use:
//
//   #define SUNTAN_FINISH_TYPES(X) X(Win) X(Fail)
//   SUNTAN_NAMED_ENUM(FinishTypes, SUNTAN_FINISH_TYPES)
//
// The members number from 0 in list order. SUNTAN_NAMED_ENUM_OF gives the
// enumeration an underlying type of its own.
#define SUNTAN_ENUM_MEMBER_(name) name,
#define SUNTAN_ENUM_NAME_(name) #name,
#define SUNTAN_NAMED_ENUM(Type, LIST) SUNTAN_NAMED_ENUM_OF(Type, int, LIST)
#define SUNTAN_NAMED_ENUM_OF(Type, Underlying, LIST)                              \
  enum class Type : Underlying { LIST(SUNTAN_ENUM_MEMBER_) };                     \
  inline constexpr std::string_view k##Type##Names[] = {LIST(SUNTAN_ENUM_NAME_)}; \
  constexpr std::string_view EnumTypeName(Type) {                                 \
    return #Type;                                                                 \
  }                                                                               \
  constexpr std::span<const std::string_view> EnumNames(Type) {                   \
    return k##Type##Names;                                                        \
  }

namespace suntan {

template <class E>
concept NamedEnum = requires(E e) {
  { EnumNames(e) } -> std::same_as<std::span<const std::string_view>>;
  { EnumTypeName(e) } -> std::same_as<std::string_view>;
};

template <NamedEnum E>
constexpr std::string_view EnumName(const E value) {
  const auto names = EnumNames(E{});
  const auto index = static_cast<size_t>(value);
  return index < names.size() ? names[index] : std::string_view();
}

}  // namespace suntan
