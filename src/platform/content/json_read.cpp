/*
 * Turns JSON values into message words or checked C++ data: it names a value's type, copies a list
 * of numbers into a float array until an item does not fit, and collects and joins the keys an
 * object should not have.
 */
#include "platform/content/json_read.h"

#include <algorithm>

namespace suntan {

std::string JsonTypeName(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    // The parser stores 5 as unsigned and -5 as signed; a message has no use for the difference.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "a value of another kind";
  }
}

bool ReadNumbers(const json& list, float* out, size_t& failedAt) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::optional<float> value = FiniteFloat(list[i]);
    if (!value) {
      // The items before this one are already in `out`, so false leaves it partly written.
      failedAt = i;
      return false;
    }
    out[i] = *value;
  }
  return true;
}

std::vector<std::string> UnknownKeys(const json& j, std::initializer_list<const char*> known) {
  std::vector<std::string> unknown;
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::none_of(known.begin(), known.end(), [&key](const char* k) { return key == k; }))
      unknown.push_back(key);
  }
  return unknown;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace suntan
