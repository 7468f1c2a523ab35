/*
 * Defines the value a configured callback can carry and maps C++ argument types to its kinds at
 * compile time, so an unsupported parameter type stops the build instead of failing at run time.
 */
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "platform/core/math.h"

namespace suntan {

// The one value a configured callback passes to a registered method.
using Value = std::variant<std::monostate, bool, int, float, std::string, Color, Vec2, Vec3>;

// Enum has no alternative of its own in Value, so a kind is not simply a variant index.
enum class ValueKind { None, Bool, Int, Float, String, Color, Vec2, Vec3, Enum };

const char* ValueKindName(ValueKind kind);

// The kind a C++ argument type travels as.
template <class A>
constexpr ValueKind KindOf() {
  using D = std::decay_t<A>;
  // Decay lets const std::string& match String; double shares Float, as Value holds no double.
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

}  // namespace suntan
