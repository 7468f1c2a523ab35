#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace suntan {

// A JSON number as a float, when a float can hold it: 1e39 is a finite
// double but an infinite float, and no position, size or colour means that.
inline std::optional<float> FiniteFloat(const nlohmann::json& j) {
  if (!j.is_number()) return std::nullopt;
  const double value = j.get<double>();
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(value);
}

// A JSON integer that fits 64 signed bits: 2^64 - 1 is not read back as -1.
inline std::optional<int64_t> WholeNumber(const nlohmann::json& j) {
  if (j.is_number_unsigned()) {
    const uint64_t value = j.get<uint64_t>();
    if (value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (!j.is_number_integer()) return std::nullopt;
  return j.get<int64_t>();
}

inline std::optional<int32_t> Int32(const nlohmann::json& j) {
  const std::optional<int64_t> value = WholeNumber(j);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*value);
}

}  // namespace suntan
