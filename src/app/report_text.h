/*
 * Turns load errors and counts into readable lines.
 */
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/content/load_error.h"
#include "platform/core/text_out.h"

namespace suntan {

// The errors from index `from` on, each distinct line once.
inline void PrintErrors(TextOut& err, const std::vector<LoadError>& errors, size_t from) {
  // Lines are compared as text; a `from` past the end prints nothing.
  std::set<std::string> printed;
  for (size_t i = from; i < errors.size(); ++i) {
    const std::string line = errors[i].ToString();
    if (printed.insert(line).second) err << line << '\n';
  }
}

// With "level" and "levels", 1 gives "1 level" and 0 gives "0 levels".
inline std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace suntan
