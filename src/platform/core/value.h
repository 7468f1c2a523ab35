#pragma once

#include <string>
#include <variant>

#include "platform/core/math.h"

namespace suntan {

// The one value a configured callback passes to a registered method.
using Value = std::variant<std::monostate, bool, int, float, std::string, Color, Vec2, Vec3>;

enum class ValueKind { None, Bool, Int, Float, String, Color, Vec2, Vec3, Enum };

const char* ValueKindName(ValueKind kind);

}  // namespace suntan
