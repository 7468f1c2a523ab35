#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The small readers every JSON file of the content shares: numbers that fit
// their C++ type, lists of numbers, the keys an object may hold, and the words
// its messages use.

namespace suntan {

using json = nlohmann::json;

// "a string", "an integer", "a list", ...: what a value is, for messages.
std::string JsonTypeName(const json& value);

// A JSON number as a float, when a float can hold it: 1e39 is a finite
// double but an infinite float, and no position, size or colour means that.
inline std::optional<float> FiniteFloat(const json& j) {
  if (!j.is_number()) return std::nullopt;
  const double value = j.get<double>();
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(value);
}

// A JSON integer that fits 64 signed bits: 2^64 - 1 is not read back as -1.
inline std::optional<int64_t> WholeNumber(const json& j) {
  if (j.is_number_unsigned()) {
    const uint64_t value = j.get<uint64_t>();
    if (value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (!j.is_number_integer()) return std::nullopt;
  return j.get<int64_t>();
}

inline std::optional<int32_t> Int32(const json& j) {
  const std::optional<int64_t> value = WholeNumber(j);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*value);
}

// Every item of the JSON list `list` as a float, into out[0 .. list.size()).
// False at the first item that is no number a float can hold, its index in
// `failedAt`: the item is then either not a number or out of range.
bool ReadNumbers(const json& list, float* out, size_t& failedAt);

// The keys of the object `j` that are not among `known`, in file order.
std::vector<std::string> UnknownKeys(const json& j, std::initializer_list<const char*> known);

// "a, b, c".
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace suntan
