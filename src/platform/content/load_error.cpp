/*
 * Formats a LoadError for printing, leaving out the parts that are not set, and lists several with
 * a newline after each.
 */
#include "platform/content/load_error.h"

namespace suntan {

std::string LoadError::ToString() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
  text += ": ";
  if (!objectPath.empty()) text += objectPath + ": ";
  if (!component.empty() || !field.empty()) {
    text += component;
    if (!component.empty() && !field.empty()) text += ".";
    text += field + ": ";
  }
  return text + message;
}

std::string ToString(const std::vector<LoadError>& errors) {
  std::string text;
  for (const LoadError& error : errors) text += error.ToString() + "\n";
  return text;
}

}  // namespace suntan
